/*
 * Copies a text line by line and puts a named file's lines where an include line stood. Failures
 * carry the line number of the outer text; out may then hold part of the result, so use it only on
 * true.
 */
#include "tools/kavtool/KavInclude.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kavtool {
namespace {

// The quoted name of an include line, or "" for any other line.
std::string IncludedName(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "include")
        return "";
    std::string rest;
    std::getline(words, rest);
    const size_t open = rest.find('"'), close = rest.rfind('"');
    // A lone quote mark makes both positions equal. Such a line, and one with an empty name,
    // counts as ordinary text and is copied unchanged.
    if (open == std::string::npos || close <= open)
        return "";
    return rest.substr(open + 1, close - open - 1);
}

} // namespace

bool ExpandIncludes(std::istream& text, const std::string& folder, std::string& out,
                    std::string& error) {
    out.clear();
    int lineNumber = 0;
    for (std::string line; std::getline(text, line);) {
        ++lineNumber;
        const std::string name = IncludedName(line);
        if (name.empty()) {
            out += line + "\n";
            continue;
        }
        std::ifstream included(std::filesystem::path(folder) / name);
        std::ostringstream body;
        body << included.rdbuf();
        // Tells of a failed open. An empty file sets body's fail state instead and simply adds no
        // lines.
        if (!included) {
            error = "line " + std::to_string(lineNumber) + ": cannot read \"" + name + "\"";
            return false;
        }
        std::istringstream lines(body.str());
        for (std::string inner; std::getline(lines, inner);) {
            if (!IncludedName(inner).empty()) {
                error = "line " + std::to_string(lineNumber) + ": \"" + name +
                        "\" includes another file";
                return false;
            }
            out += inner + "\n";
        }
    }
    return true;
}

} // namespace kavtool
