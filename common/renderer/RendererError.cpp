/*
 * Builds the record thrown for a failed call and logs it where it is caught. Only the text and
 * file pointers are stored, so both strings must outlive the catch, as literals do.
 */
#include "common/renderer/RendererError.h"

#include "common/renderer/DirectXErrorText.h"
#include "foundation/Debugger.h"

void RendererError::Throw(int32_t line, const char* file, const char* text,
                          platform::HResult result) {
    RendererError error;
    error.mLine = line;
    error.mText = text;
    error.mFile = file;
    error.mResult = result;
    throw error;
}

void RendererError::Log(const char* prefix) const {
    gDebugger << prefix << mText << " in file " << mFile << " at line " << mLine << '\n'
              << std::flush;
    gDebugger.Flush();
    gDebugger << "  Error = \"" << DirectXErrorToString(mResult) << "\"" << '\n' << std::flush;
    gDebugger.Flush();
}
