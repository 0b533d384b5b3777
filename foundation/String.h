#pragma once
// The program's own string: owned, growable, NUL-terminated, with value semantics. Its buffer
// rules are exact on purpose: the binary form writes the whole buffer, slack included, and the
// files that hold strings depend on that.

#include <cstdint>
#include <iosfwd>

class String {
public:
    String() = default;
    String(const char* text); // NOLINT: plain text converts implicitly, as names are passed around
    String(const String& other);
    virtual ~String();

    String& operator=(const char* text);
    String& operator=(const String& other);

    // Null frees the buffer. Otherwise a buffer that is large enough is reused whatever its
    // slack; a smaller one is replaced by exactly strlen + 1 bytes. The whole buffer is zeroed.
    void Assign(const char* text);

    String& operator+=(const char* text);
    String& operator+=(const String& other) { return *this += other.mData; }

    bool operator==(const char* text) const;
    bool operator==(const String& other) const { return *this == other.mData; }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const String& other) const { return !(*this == other.mData); }

    void Clear(); // empties the text and keeps the buffer
    void Free();  // releases the buffer

    uint32_t Length() const;
    uint32_t GetCapacity() const { return mCapacity; }
    bool HasBuffer() const { return mData != nullptr; }
    const char* GetText() const { return mData ? mData : ""; }
    const char* GetBuffer() const { return mData; } // null without a buffer

    String Left(uint32_t count) const { return Mid(0, count); }
    String Right(uint32_t count) const { return Mid(Length() - count, count); }
    // A count that runs past the end yields the whole string, not its tail.
    String Mid(uint32_t start, uint32_t count) const;

    void ToLower();

    // Binary form: u32 capacity, then the whole buffer (text, NUL and zeroed slack).
    static void WriteBinary(std::ostream& stream, const String& string);
    // Refuses a length over kMaxBinaryLength or a short read (returns false, string unchanged
    // apart from its buffer), and always leaves the text terminated.
    static bool ReadBinary(std::istream& stream, String& string);
    static constexpr uint32_t kMaxBinaryLength = 1u << 20;

protected:
    char* mData = nullptr;
    uint32_t mCapacity = 0;
};

String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
String operator+(const String& left, const String& right);

// Writes the text; nothing for a string without a buffer.
std::ostream& operator<<(std::ostream& stream, const String& string);
