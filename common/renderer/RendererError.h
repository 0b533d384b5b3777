#pragma once
// The record thrown on every failed graphics call inside the renderer and its loaders, and the
// two log lines written where it is caught.

#include "platform/graphics/Result.h"

#include <cstdint>

// Every renderer throw names this source path.
inline constexpr const char* kRendererSourceFile = "D:\\develop\\common\\renderer\\renderer";

class RendererError {
public:
    int32_t mLine = 0;
    const char* mText = "";                  // the operation that failed
    const char* mFile = kRendererSourceFile; // the source path
    platform::HResult mResult = 0;           // 0 for the program's own checks

    [[noreturn]] static void Throw(int32_t line, const char* file, const char* text,
                                   platform::HResult result);

    // Writes "<prefix><text> in file <file> at line <n>" and then
    // "  Error = \"<error text>\"", each as its own log record.
    void Log(const char* prefix) const;
};

// Throws with the renderer's source path and the given line.
[[noreturn]] inline void ThrowRendererError(int32_t line, const char* text,
                                            platform::HResult result) {
    RendererError::Throw(line, kRendererSourceFile, text, result);
}
