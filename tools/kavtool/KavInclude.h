#pragma once
// Scenarios that share their templates keep them in one text: a line `include "file"` in a
// scenario's text stands for that file's lines (found beside the text; one level deep).

#include <istream>
#include <string>

namespace kavtool {

// The text with each include line replaced by the file it names; false with "line N: ..." when
// a named file cannot be read or itself includes another.
bool ExpandIncludes(std::istream& text, const std::string& folder, std::string& out,
                    std::string& error);

} // namespace kavtool
