/*
 * Turns a typed line or a whole script into handler calls. The word reader is set on the line
 * first, so a handler picks up its arguments from where the command's name ended. Text that must
 * stay intact goes through ExecuteCopy, because dispatch cuts its buffer.
 */
#include "app/console/Console.h"

#include "foundation/ConsoleCommand.h"

#include <cstring>
#include <strings.h>

bool ExecuteConsoleCommand(char* line) {
    BeginConsoleWords(line);
    const char* name = NextConsoleWord();
    if (!name)
        return false;
    // The terminating entry is what ends the scan; the limit alone would run past the table's 105
    // entries.
    for (int i = 0; i < kConsoleScanLimit; ++i) {
        const ConsoleCommand& command = kConsoleCommandTable[i];
        if (!command.handler || strcasecmp(command.name, kConsoleTerminatorName) == 0)
            return false;
        if (strcasecmp(name, command.name) == 0) {
            const ConsoleHandler handedIn = FindConsoleHandler(command.name);
            return handedIn ? handedIn() : command.handler();
        }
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
        // A final newline adds no result: "a\nb\n" gives two, while "a\n\nb" gives three.
        script.remove_prefix(end + 1);
    }
    return results;
}
