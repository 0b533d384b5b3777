#pragma once
// A record's fields as text lines: "name value value ...", parsed into the record's bytes and
// written back from them.

#include "tools/kavtool/KavScenario.h"
#include "tools/kavtool/KavTokens.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kavtool {

// Sets the field named by tokens[0] from the rest. False with a message when the record has
// no such field, the count is wrong or a value does not fit the field.
bool ParseFieldLine(const Layout& layout, const std::vector<Token>& tokens, ByteVector& bytes,
                    std::string& error);

// One indented line for each field whose bytes differ from `defaults`.
void WriteFieldLines(std::ostream& text, const Layout& layout, const ByteVector& bytes,
                     const ByteVector& defaults);

// False, naming the field, when a name field cannot be written as text: it fills its whole
// field without a terminator, or holds a quote or a line break.
bool NamesAreWritable(const Layout& layout, const ByteVector& bytes, std::string& error);
bool NameIsWritable(const std::string& name, std::string& error);

} // namespace kavtool
