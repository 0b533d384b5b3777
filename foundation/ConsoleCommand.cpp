/*
 * Splits a console line into words and keeps a table of handlers found by name regardless of case.
 * BeginConsoleWords sets the shared cursor, and each NextConsole call takes the next word from it,
 * so arguments must be read in order. The line is cut up in place and must stay writable and alive
 * meanwhile.
 */
#include "foundation/ConsoleCommand.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The rest of the line being dispatched; handlers read their arguments from it.
char* gCursor = nullptr;
bool (*gRefusalCheck)() = nullptr;

bool IsDelimiter(char c) {
    return c == ' ' || c == '\t';
}

struct HandedIn {
    std::string name;
    ConsoleHandler handler;
};

// Built on first use, so handlers can be registered during static initialisation.
std::vector<HandedIn>& HandedInHandlers() {
    static std::vector<HandedIn> handlers;
    return handlers;
}

// The pointer is into the vector; adding or erasing an entry can invalidate it.
HandedIn* FindHandedIn(const char* name) {
    for (HandedIn& entry : HandedInHandlers())
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return &entry;
    return nullptr;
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
    // Ends the word inside the line: "set 5" yields "set" and leaves the cursor at "5".
    if (*gCursor != '\0')
        *gCursor++ = '\0';
    return word;
}

bool NextConsoleFloat(float& value) {
    const char* word = NextConsoleWord();
    if (!word)
        return false;
    // A word that is not a number gives 0 and still counts as success.
    value = float(std::atof(word));
    return true;
}

bool NextConsoleInt(int& value) {
    const char* word = NextConsoleWord();
    if (!word)
        return false;
    const long long parsed = std::strtoll(word, nullptr, 10);
    // Out-of-range values are clamped: 3000000000 becomes 2147483647.
    value = int(parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : parsed);
    return true;
}

void SetConsoleRefusalCheck(bool (*refused)()) {
    gRefusalCheck = refused;
}

bool ConsoleRefusesSharedChange() {
    // Without a check installed, nothing is refused.
    return gRefusalCheck && gRefusalCheck();
}

void BeginConsoleWords(char* line) {
    gCursor = line;
}

bool SetConsoleHandler(const char* name, ConsoleHandler handler) {
    if (!name || !*name)
        return false;
    std::vector<HandedIn>& handlers = HandedInHandlers();
    // A null handler removes the entry; for an unknown name it changes nothing and still returns
    // true.
    HandedIn* entry = FindHandedIn(name);
    if (entry && handler)
        entry->handler = handler;
    else if (entry)
        handlers.erase(handlers.begin() + (entry - handlers.data()));
    else if (handler)
        handlers.push_back({name, handler});
    return true;
}

ConsoleHandler FindConsoleHandler(const char* name) {
    const HandedIn* entry = name ? FindHandedIn(name) : nullptr;
    return entry ? entry->handler : nullptr;
}
