#include "common/math/MathCheck.h"

#include "foundation/Debugger.h"

#include <cstring>

namespace {

// The build passes absolute paths; the record names the file from the source root.
const char* SourceRelativePath(const char* file) {
    const char* root = std::strstr(file, "common/math/");
    return root ? root : file;
}

} // namespace

void ReportMathCheckFailure(const char* file, int line, const char* text) {
    gDebugger << "File: " << SourceRelativePath(file) << "\tLine#: " << line << " : "
              << "Assertion Failed: " << text << '\n'
              << std::flush;
    gDebugger.Flush();
}
