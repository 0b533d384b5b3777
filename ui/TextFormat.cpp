/*
 * Fills a format in one pass over its characters, handing out the caller's values in order.
 */
#include "ui/TextFormat.h"

#include <cstring>

std::string FillFormat(const char* format, std::initializer_list<std::string> values) {
    std::string out;
    if (!format)
        return out;
    auto next = values.begin();
    for (const char* c = format; *c; ++c) {
        // With the final character handled here, spec is never the terminator, which strchr would
        // find in "sdiu".
        if (*c != '%' || c[1] == '\0') {
            out += *c;
            continue;
        }
        const char spec = c[1];
        if (spec == '%') {
            out += '%';
            ++c;
        } else if (std::strchr("sdiu", spec)) {
            if (next != values.end())
                out += *next++;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}
