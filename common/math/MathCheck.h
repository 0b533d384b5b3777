#pragma once
// A violated precondition of the math code writes one record to the log and the operation then
// goes on with the values it has: a bad value must never stop the game.

void ReportMathCheckFailure(const char* file, int line, const char* text);

// text is the record's wording of the check, kept apart from the C++ condition so that the log
// reads the same whatever the condition's spelling.
#define QV_MATH_CHECK(condition, text)                                                             \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ReportMathCheckFailure(__FILE__, __LINE__, text);                                      \
    } while (false)
