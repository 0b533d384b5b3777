#include "app/console/Console.h"

#include <cstring>
#include <strings.h>

namespace {

// The rest of the line being dispatched; handlers read their arguments from it.
char* gCursor = nullptr;

bool IsDelimiter(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

const char* NextConsoleWord() {
    if (!gCursor)
        return nullptr;
    while (IsDelimiter(*gCursor))
        ++gCursor;
    if (*gCursor == '\0') {
        gCursor = nullptr;
        return nullptr;
    }
    char* word = gCursor;
    while (*gCursor != '\0' && !IsDelimiter(*gCursor))
        ++gCursor;
    if (*gCursor != '\0')
        *gCursor++ = '\0';
    return word;
}

bool ExecuteConsoleCommand(char* line) {
    gCursor = line;
    const char* name = NextConsoleWord();
    if (!name)
        return false;
    for (int i = 0; i < kConsoleScanLimit; ++i) {
        const ConsoleCommand& command = kConsoleCommandTable[i];
        if (!command.handler || strcasecmp(command.name, kConsoleTerminatorName) == 0)
            return false;
        if (strcasecmp(name, command.name) == 0)
            return command.handler();
    }
    return false;
}

namespace {

bool ExecuteCopy(std::string_view line) {
    std::string copy(line);
    return ExecuteConsoleCommand(copy.data());
}

} // namespace

bool ExecuteConsoleCommand(const char* line) {
    return ExecuteCopy(line ? line : "");
}

std::vector<bool> RunConsoleScript(std::string_view script) {
    std::vector<bool> results;
    while (!script.empty()) {
        const size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        results.push_back(ExecuteCopy(line));
        if (end == std::string_view::npos)
            break;
        script.remove_prefix(end + 1);
    }
    return results;
}
