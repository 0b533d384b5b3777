/*
 * Keeps an INI file as a list of raw lines and scans that list again for each lookup, so there is
 * no index to keep in step with edits. A lookup finds the section's range of lines, then the key
 * inside it; reading, replacing and erasing all start from the line found. Changes stay in memory
 * until Save. The free profile functions load the file afresh on each call, so callers with many
 * keys do better with one IniFile.
 */
#include "platform/Ini.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's characters and lives no longer than they do.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The name of a "[name]" line, or false for any other line.
bool ParseSectionHeader(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    // Text after the bracket is ignored: "[ Video ] ; main" gives "Video".
    name = Trim(line.substr(1, close - 1));
    return true;
}

// Splits a "key = value" line; comments and lines without '=' are no key.
bool ParseKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return false;
    // Only the first '=' splits, so "a = b=c" gives the key "a" and the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return true;
}

// A value is one line: anything from a line end on would become lines of its own.
std::string_view OneLine(std::string_view value) {
    // For example "1\r\n[Other]" is cut to "1", so a value cannot start a section.
    const size_t end = value.find_first_of("\r\n");
    return end == std::string_view::npos ? value : value.substr(0, end);
}

} // namespace

bool IniFile::Load(std::string_view gamePath) {
    mLines.clear();
    mCrLf = false;
    FILE* file = OpenFile(gamePath, "rb");
    if (!file)
        return false;
    std::string text;
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    std::fclose(file);

    // "a\r\nb\n" becomes "a" and "b" with mCrLf set; the final line end adds no empty line,
    // because start then equals the text size. One CRLF anywhere makes Save end all lines that
    // way.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            mCrLf = true;
        }
        mLines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool IniFile::Save(std::string_view gamePath) const {
    // The suffix goes on the full path, which keeps the temporary file beside its target; a rename
    // cannot cross file systems.
    const std::string temporary = std::string(gamePath) + ".tmp";
    FILE* file = OpenFile(temporary, "wb");
    if (!file)
        return false;
    const char* lineEnd = mCrLf ? "\r\n" : "\n";
    bool written = true;
    for (const std::string& line : mLines) {
        written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
                  std::fputs(lineEnd, file) >= 0;
    }
    // fclose stands first so that it runs even after a failed write; it also reports errors from
    // flushing the last buffered bytes.
    written = std::fclose(file) == 0 && written;
    if (!written || !RenameFile(temporary, gamePath)) {
        DeleteFile(temporary);
        return false;
    }
    return true;
}

bool IniFile::FindSection(std::string_view section, SectionRange& range) const {
    std::string_view name;
    for (size_t i = 0; i < mLines.size(); ++i) {
        if (!ParseSectionHeader(mLines[i], name) || !EqualNoCase(name, section))
            continue;
        range.header = i;
        // With the lines "[A]", "x=1", "[B]", section A gets header 0 and end 2. The last section
        // ends at mLines.size().
        range.end = i + 1;
        while (range.end < mLines.size() && !ParseSectionHeader(mLines[range.end], name))
            ++range.end;
        return true;
    }
    return false;
}

bool IniFile::FindKey(const SectionRange& range, std::string_view key, size_t& line) const {
    std::string_view name, value;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (ParseKeyLine(mLines[i], name, value) && EqualNoCase(name, key)) {
            line = i;
            return true;
        }
    }
    return false;
}

bool IniFile::GetValue(std::string_view section, std::string_view key, std::string& value) const {
    SectionRange range;
    size_t line;
    if (!FindSection(section, range) || !FindKey(range, key, line))
        return false;
    std::string_view name, text;
    ParseKeyLine(mLines[line], name, text);
    // A lone quote fails the size test and stays in the value, while a pair with nothing inside
    // gives an empty string.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    value.assign(text);
    return true;
}

void IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    value = OneLine(value);
    SectionRange range;
    if (!FindSection(section, range)) {
        // Appended piece by piece: "[" + string draws a false -Wrestrict from g++ 12.
        std::string header(1, '[');
        header.append(section).push_back(']');
        mLines.push_back(std::move(header));
        // The new section holds only its header, so FindKey finds nothing and the key goes in
        // right behind it.
        range = {mLines.size() - 1, mLines.size()};
    }
    size_t line;
    if (FindKey(range, key, line)) {
        // Keep the key as the file spells it; only the value changes.
        const size_t equals = mLines[line].find('=');
        // Blanks after the '=' go with the old value: "Name = old" set to "new" becomes "Name
        // =new".
        mLines[line] = mLines[line].substr(0, equals + 1) + std::string(value);
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    size_t insertAt = range.end;
    // With the header at 0, a key at 1, blank lines at 2 and 3 and end 4, the new key goes in at
    // 2. The bound keeps it below the header when the section is all blank.
    while (insertAt > range.header + 1 && Trim(mLines[insertAt - 1]).empty())
        --insertAt;
    mLines.insert(mLines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(key) + "=" + std::string(value));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    SectionRange range;
    size_t line;
    if (!FindSection(section, range) || !FindKey(range, key, line))
        return false;
    mLines.erase(mLines.begin() + static_cast<std::ptrdiff_t>(line));
    return true;
}

int ParseProfileInt(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
        // One past INT_MAX is let through so that "-2147483648" comes out as exactly INT_MIN;
        // stopping at the first larger value keeps a long run of digits from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view gamePath) {
    IniFile file;
    std::string value;
    if (!file.Load(gamePath) || !file.GetValue(section, key, value))
        return defaultValue;
    return ParseProfileInt(value);
}

size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, char* out, size_t size,
                               std::string_view gamePath) {
    if (size == 0)
        return 0;
    IniFile file;
    std::string value;
    if (!file.Load(gamePath) || !file.GetValue(section, key, value))
        value.assign(defaultValue);
    // One byte is kept for the terminator: "abcd" with size 4 copies "abc" and returns 3.
    const size_t length = value.size() < size ? value.size() : size - 1;
    std::memcpy(out, value.data(), length);
    out[length] = '\0';
    return length;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view gamePath) {
    IniFile file;
    // A missing file loads as an empty document, so the write then starts a new file.
    file.Load(gamePath);
    file.SetValue(section, key, value);
    return file.Save(gamePath);
}

} // namespace platform
