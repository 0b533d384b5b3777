/*
 * Fills placeholders from left to right. The search resumes behind each inserted value, so a value
 * "50%s" is kept as text and not filled by the next one.
 */
#include "server/NetTexts.h"

std::string FillText(std::string pattern, std::initializer_list<std::string> values) {
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = pattern.find('%', from);
        if (at == std::string::npos || at + 1 >= pattern.size() ||
            (pattern[at + 1] != 's' && pattern[at + 1] != 'd')) {
            pattern += " " + value;
            from = pattern.size();
            continue;
        }
        pattern.replace(at, 2, value);
        from = at + value.size();
    }
    return pattern;
}
