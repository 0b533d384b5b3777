/*
 * Loads keyed texts from a language file into hash buckets and fills in their printf-style
 * directives. Load cuts the file into lines, ParseLine stores a key and its quoted text, and Find
 * searches the one bucket the key hashes to. GetString formats what Find returns into the next
 * rotating buffer through FormatChecked. That function checks each directive against the next
 * argument and gives snprintf a format rebuilt from the parsed pieces, not the file's own text.
 */
#include "app/StringTable.h"

#include "foundation/Debugger.h"
#include "foundation/String.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The table behind the global GetString functions; it is empty until Load has run.
StringTable gStringTable;

// Keeps just the pointer, so the String must outlive the argument.
FormatArg::FormatArg(const String& text) : mKind(Kind::Text), mText(text.GetText()) {}

namespace {

// Widths and precisions beyond this are no formatting a text needs; such a directive is
// printed as written.
constexpr int kMaxFieldWidth = 2048;

// One parsed "%..." directive.
struct Directive {
    char flags[8] = {};
    int flagCount = 0;
    // For width and precision -1 means not given, since 0 is a real value, as in "%.0f".
    int width = -1;
    int precision = -1;
    bool longModifier = false; // l, ll, z: the argument's full width
    char conversion = 0;
    const char* end = nullptr; // one past the conversion character
};

// No digits at all gives 0 and succeeds, so "%.f" means precision 0 as in printf. The limit is
// tested after each digit, which stops a long number before it can overflow: 20480 fails at its
// fifth digit.
bool ReadNumber(const char*& p, int& value) {
    value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > kMaxFieldWidth)
            return false;
    }
    return true;
}

// Parses the directive that starts after a '%'; false when it is not one we format.
bool ParseDirective(const char* p, Directive& d) {
    // The test of *p comes first because strchr also finds the terminating zero. After five flags
    // a sixth is left for the conversion check, which refuses it; this keeps the flags array
    // terminated.
    while (*p && std::strchr("-+ #0", *p) && d.flagCount < 5)
        d.flags[d.flagCount++] = *p++;
    if (*p >= '0' && *p <= '9' && !ReadNumber(p, d.width))
        return false;
    if (*p == '.') {
        ++p;
        if (!ReadNumber(p, d.precision))
            return false;
    }
    if (*p == 'h') {
        // h and hh are skipped without narrowing the value: "%hd" with 70000 prints 70000.
        p += p[1] == 'h' ? 2 : 1;
    } else if (*p == 'l') {
        p += p[1] == 'l' ? 2 : 1;
        d.longModifier = true;
    } else if (*p == 'z') {
        ++p;
        d.longModifier = true;
    }
    // A '*' for width or precision also ends up here and is refused, so no directive takes more
    // than one argument.
    if (!*p || !std::strchr("diuxXocsfFeEgG", *p))
        return false;
    d.conversion = *p;
    d.end = p + 1;
    return true;
}

// Kinds are not converted into each other: "%f" with the integer 3 is refused, as is "%d" with
// 1.5. The default case relies on ParseDirective having let through no other conversions.
bool Accepts(char conversion, FormatArg::Kind kind) {
    using Kind = FormatArg::Kind;
    switch (conversion) {
    case 's':
        return kind == Kind::Text;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return kind == Kind::Real;
    default: // the integer conversions and 'c'
        return kind == Kind::Signed || kind == Kind::Unsigned;
    }
}

// Rebuilds the directive for snprintf with the length modifier that fits the stored value.
void RebuildDirective(const Directive& d, const char* length, char* printfFormat, size_t size) {
    // "%-8.3ld" is rebuilt as "%-8.3lld". With five flags and four-digit numbers at most, the
    // result stays well within the caller's 64 bytes.
    char width[16] = "", precision[16] = "";
    if (d.width >= 0)
        std::snprintf(width, sizeof width, "%d", d.width);
    if (d.precision >= 0)
        std::snprintf(precision, sizeof precision, ".%d", d.precision);
    std::snprintf(printfFormat, size, "%%%s%s%s%s%c", d.flags, width, precision, length,
                  d.conversion);
}

// Formats one argument; returns what snprintf returns.
int FormatOne(char* out, size_t size, const Directive& d, const FormatArg& arg) {
    char printfFormat[64];
    switch (d.conversion) {
    case 's':
        RebuildDirective(d, "", printfFormat, sizeof printfFormat);
        return std::snprintf(out, size, printfFormat, arg.GetText());
    case 'c':
        RebuildDirective(d, "", printfFormat, sizeof printfFormat);
        return std::snprintf(out, size, printfFormat, static_cast<int>(arg.GetSigned()));
    case 'd':
    case 'i':
        // An unsigned value is printed as unsigned even for d and i, so a large one does not turn
        // negative. The nested call goes no deeper, as 'u' has its own case.
        if (arg.GetKind() == FormatArg::Kind::Unsigned) {
            Directive asUnsigned = d;
            asUnsigned.conversion = 'u';
            return FormatOne(out, size, asUnsigned, arg);
        }
        RebuildDirective(d, "ll", printfFormat, sizeof printfFormat);
        return std::snprintf(out, size, printfFormat, arg.GetSigned());
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        // For -1, "%x" gives ffffffff where int has 32 bits, while "%lx" keeps the full width and
        // gives ffffffffffffffff.
        unsigned long long value = arg.GetUnsigned();
        // A negative int shows as its own width, as it would in a plain printf.
        if (arg.GetKind() == FormatArg::Kind::Signed && !d.longModifier)
            value = static_cast<unsigned>(static_cast<int>(arg.GetSigned()));
        RebuildDirective(d, "ll", printfFormat, sizeof printfFormat);
        return std::snprintf(out, size, printfFormat, value);
    }
    default:
        RebuildDirective(d, "", printfFormat, sizeof printfFormat);
        return std::snprintf(out, size, printfFormat, arg.GetReal());
    }
}

} // namespace

size_t FormatChecked(char* out, size_t size, const char* format, std::span<const FormatArg> args) {
    // With no room at all nothing is written, not even the terminator.
    if (size == 0)
        return 0;
    size_t length = 0;
    size_t nextArg = 0;
    const auto put = [&](char c) {
        // Keeps the last byte free for the terminator; characters that do not fit are dropped.
        if (length + 1 < size)
            out[length++] = c;
    };
    for (const char* p = format ? format : ""; *p;) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            p += 2;
            continue;
        }
        Directive d;
        if (p[0] != '%' || !ParseDirective(p + 1, d) || nextArg >= args.size() ||
            !Accepts(d.conversion, args[nextArg].GetKind())) {
            // Just the '%' is copied here, and the rest follows as plain characters. The argument
            // is not used up, so a later directive can take it: "%d %s" with the single text "ab"
            // gives "%d ab".
            put(*p++); // a plain character, or a directive shown as written
            continue;
        }
        const int written = FormatOne(out + length, size - length, d, args[nextArg++]);
        // snprintf returns the length it wanted, not what it wrote, so the sum is capped. With
        // size 10 and length 6, a wanted 8 adds 3 and length stops at 9.
        if (written > 0)
            length += std::min(static_cast<size_t>(written), size - 1 - length);
        p = d.end;
    }
    out[length] = '\0';
    return length;
}

StringTable::StringTable() = default;
StringTable::~StringTable() = default;

uint32_t StringTable::BucketOf(const char* key) {
    uint32_t hash = 2166136261u; // FNV-1a over the key's bytes as unsigned values
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash % kBucketCount;
}

void StringTable::Clear() {
    // Pointers returned by Find become invalid here, while results of GetString live in the
    // buffers and are unaffected.
    for (std::vector<Entry>& bucket : mBuckets)
        bucket.clear();
    mCount = 0;
}

bool StringTable::ParseLine(const char* line) {
    if (line[0] == '\0' || line[0] == '\t' || line[0] == '\n' || line[0] == ' ' || line[0] == '/')
        return false; // blank line or comment
    const char* tab = std::strchr(line, '\t');
    const char* blank = std::strchr(line, ' ');
    // The key ends at the first tab or space, whichever comes earlier.
    const char* separator = tab && (!blank || tab < blank) ? tab : blank;
    if (!separator)
        return false;
    // The text runs from the first quote after the key to the last quote on the line, so it may
    // contain quotes itself. A line with a single quote is refused.
    const char* open = std::strchr(separator, '"');
    const char* close = std::strrchr(line, '"');
    if (!open || close <= open)
        return false;
    std::string key(line, separator);
    // Duplicate keys are all stored and counted, but Find returns the one read first.
    mBuckets[BucketOf(key.c_str())].push_back({std::move(key), std::string(open + 1, close)});
    ++mCount;
    return true;
}

// True means that the file could be opened, even if no line gave an entry; callers that need texts
// must check GetCount as well.
bool StringTable::Load(const char* fileName) {
    Clear();
    FILE* file = fileName ? platform::OpenFile(fileName, "rb") : nullptr;
    if (!file) {
        gDebugger << "StringTable: unable to open " << (fileName ? fileName : "(null)") << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    std::string line;
    int lineNumber = 1;
    // The end of the file is handled like a line end, so a last line without a newline is still
    // parsed.
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != '\n' && c != EOF) {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // The file is opened in binary mode, so the carriage return of a Windows line end has to
        // be removed here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxLineLength) {
            gDebugger << "StringTable: line " << lineNumber << " of " << fileName
                      << " is longer than " << kMaxLineLength << " characters; ignored\n"
                      << std::flush;
            gDebugger.Flush();
        } else {
            // The result is not used: lines that ParseLine refuses are skipped without a message.
            ParseLine(line.c_str());
        }
        if (c == EOF)
            break;
        line.clear();
        ++lineNumber;
    }
    std::fclose(file);
    return true;
}

const char* StringTable::Find(const char* key) const {
    if (!key)
        return nullptr;
    for (const Entry& entry : mBuckets[BucketOf(key)])
        if (entry.key == key)
            return entry.text.c_str();
    return nullptr;
}

const char* StringTable::GetString(const char* key, std::span<const FormatArg> args) {
    // Moving on before writing lets an earlier result serve as an argument: the inner text of a
    // nested lookup sits in another buffer than the outer one.
    mRotation = (mRotation + 1) % kBufferCount;
    char* buffer = mBuffers[mRotation];
    if (const char* text = Find(key))
        FormatChecked(buffer, kBufferSize, text, args);
    else
        std::snprintf(buffer, kBufferSize, "[\"%s\": UNKNOWN]", key ? key : "");
    return buffer;
}
