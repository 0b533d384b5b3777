#pragma once
// Private-profile (INI) files, read and written with the semantics the game's settings rely on:
// section and key names ignore case, a missing key gives the caller's default, a write replaces
// the value in place and keeps every other line (comments, unknown keys, other sections), and
// writing a value never removes anything. File names go through the path mapping, so a bare
// name is a file in the working directory.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The whole file in memory, for callers that read or write many keys at once.
class IniFile {
public:
    // An unreadable or missing file gives an empty document; false then.
    bool Load(std::string_view gamePath);
    // Writes through a temporary file and a rename, so a failed write leaves the old file.
    bool Save(std::string_view gamePath) const;

    // The value of the first matching key in the first matching section; blanks around it
    // and one pair of enclosing double quotes are removed.
    bool GetValue(std::string_view section, std::string_view key, std::string& value) const;
    // Replaces the first matching key's value, or adds the key at the end of its section, or
    // adds the section at the end of the file.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first matching key; true when there was one.
    bool DeleteKey(std::string_view section, std::string_view key);

    const std::vector<std::string>& GetLines() const { return mLines; }

private:
    struct SectionRange {
        size_t header; // index of the "[name]" line
        size_t end;    // one past its last line
    };
    bool FindSection(std::string_view section, SectionRange& range) const;
    bool FindKey(const SectionRange& range, std::string_view key, size_t& line) const;

    std::vector<std::string> mLines; // without their line ends
    bool mCrLf = false;              // the file's line ends, kept when it is written back
};

// Leading blanks, an optional sign and decimal digits; no digits gives 0, a missing key the
// default. Values beyond the int range saturate.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view gamePath);
// The value, or the default when the key is missing; cut to size - 1 characters and always
// terminated. Returns the length copied.
size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, char* out, size_t size,
                               std::string_view gamePath);
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view gamePath);

// The integer rule of GetPrivateProfileInt, for values already read.
int ParseProfileInt(std::string_view text);

} // namespace platform
