#pragma once
// Every text the user sees, fetched by key from the language file "QuorTel.<language>" and
// filled in printf-style. The texts come from a data file, so they are never trusted as a
// format: each directive is checked against the argument it would consume, and one that does
// not match (or has no argument left) is printed as written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class String;

// One argument of a lookup, with its kind kept so the formatter can check it.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    FormatArg(int value) : FormatArg(static_cast<long long>(value)) {}  // NOLINT: implicit
    FormatArg(long value) : FormatArg(static_cast<long long>(value)) {} // NOLINT
    FormatArg(long long value)                                          // NOLINT
        : mKind(Kind::Signed), mSigned(value), mUnsigned(static_cast<unsigned long long>(value)) {}
    FormatArg(unsigned value) : FormatArg(static_cast<unsigned long long>(value)) {}      // NOLINT
    FormatArg(unsigned long value) : FormatArg(static_cast<unsigned long long>(value)) {} // NOLINT
    FormatArg(unsigned long long value)                                                   // NOLINT
        : mKind(Kind::Unsigned), mSigned(static_cast<long long>(value)), mUnsigned(value) {}
    FormatArg(char value) : FormatArg(static_cast<long long>(value)) {}               // NOLINT
    FormatArg(double value) : mKind(Kind::Real), mReal(value) {}                      // NOLINT
    FormatArg(const char* text) : mKind(Kind::Text), mText(text ? text : "(null)") {} // NOLINT
    FormatArg(const String& text);                                                    // NOLINT
    FormatArg(const std::string& text) : mKind(Kind::Text), mText(text.c_str()) {}    // NOLINT

    Kind GetKind() const { return mKind; }
    long long GetSigned() const { return mSigned; }
    unsigned long long GetUnsigned() const { return mUnsigned; }
    double GetReal() const { return mReal; }
    const char* GetText() const { return mText; }

private:
    Kind mKind;
    long long mSigned = 0;
    unsigned long long mUnsigned = 0;
    double mReal = 0.0;
    const char* mText = "";
};

// Formats `format` with `args` into `out` (always terminated, cut to fit). Supports the flags
// "-+ #0", a width, a precision, the length modifiers h, l, ll, z, and the conversions d i u x
// X o c s f F e E g G and %%. Anything else, or a directive without a matching argument, is
// copied literally. Returns the length written.
size_t FormatChecked(char* out, size_t size, const char* format, std::span<const FormatArg> args);

class StringTable {
public:
    static constexpr const char* kFileNameFormat = "QuorTel.%d";
    static constexpr size_t kBufferSize = 2048;
    static constexpr int kBufferCount = 16;
    static constexpr int kBucketCount = 512;
    static constexpr size_t kMaxLineLength = 2047;

    StringTable();
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Clears the table, then reads the file; false when it cannot be opened (table empty).
    bool Load(const char* fileName);
    void Clear();
    size_t GetCount() const { return mCount; }

    // The stored text of a key, unformatted; null when the key is not in the table.
    const char* Find(const char* key) const;

    // The text formatted with the arguments, in the next of 16 rotating buffers, so a result
    // stays valid for 16 further lookups. A missing key gives ["key": UNKNOWN].
    const char* GetString(const char* key, std::span<const FormatArg> args = {});

private:
    struct Entry {
        std::string key;
        std::string text;
    };

    static uint32_t BucketOf(const char* key);
    bool ParseLine(const char* line);

    std::vector<Entry> mBuckets[kBucketCount];
    size_t mCount = 0;
    uint32_t mRotation = 0;
    char mBuffers[kBufferCount][kBufferSize] = {};
};

extern StringTable gStringTable;

// Lookups in the global table: GetString("ERR_KAVReaderFailed"), GetString("Key", count, name).
inline const char* GetString(const char* key) {
    return gStringTable.GetString(key);
}

template <typename... Args>
const char* GetString(const char* key, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)...};
    return gStringTable.GetString(key, list);
}
