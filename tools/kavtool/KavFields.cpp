/*
 * Turns one record's bytes into text lines and back, driven by a Layout table instead of code for
 * each record. ParseFieldLine finds the field by its first token, checks the count and stores the
 * values from the field's offset on; WriteFieldLines walks the same table the other way. Since
 * fields equal to the defaults are left out, a reader must start from the same default bytes to
 * get the record back. The name checks belong before writing, because WriteFieldLines itself
 * reports no error.
 */
#include "tools/kavtool/KavFields.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace kavtool {
namespace {

// Hands back raw bits, so a signed -1 comes out as 0xFFFFFFFF. Parsing in 64 bits first lets the
// range test see 4294967296 instead of a wrapped 0.
bool ParseInteger(const std::string& text, bool isSigned, std::uint32_t& out) {
    if (text.empty())
        return false;
    // strtoll leaves errno alone on success, so a stale error would otherwise reject a good
    // number. Base 0 also takes 0x1F as 31 and 010 as octal 8.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return false;
    if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX))
        return false;
    out = std::uint32_t(value);
    return true;
}

bool ParseFloat(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes no leading space or plus sign; stopping before the
    // end of the token, as in 1.5x, counts as a failure.
    const auto [at, fault] = std::from_chars(text.data(), end, out);
    return fault == std::errc() && at == end;
}

bool ParseValue(const Field& field, const Token& token, ByteVector& bytes, int offset,
                std::string& error) {
    const std::string& text = token.text;
    std::uint32_t bits = 0;
    float value = 0.0f;
    switch (field.type) {
    case FieldType::Name:
        // One byte stays free for the terminator: a 32-byte field takes at most 31 characters.
        if (int(text.size()) >= field.nameBytes) {
            error = "\"" + text + "\" is longer than the " + std::to_string(field.nameBytes - 1) +
                    " characters " + field.name + " holds";
            return false;
        }
        PutName(bytes, offset, field.nameBytes, text);
        return true;
    case FieldType::F32:
        if (!ParseFloat(text, value)) {
            error = "\"" + text + "\" is not a number for " + field.name;
            return false;
        }
        PutF32(bytes, offset, value);
        return true;
    default:
        if (!ParseInteger(text, field.type == FieldType::I32, bits)) {
            error =
                "\"" + text + "\" is not a" +
                (field.type == FieldType::I32 ? " 32-bit integer" : "n unsigned 32-bit integer") +
                " for " + field.name;
            return false;
        }
        PutU32(bytes, offset, bits);
        return true;
    }
}

std::string FormatValue(const Field& field, const ByteVector& bytes, int offset) {
    char text[64];
    switch (field.type) {
    case FieldType::Name:
        return QuoteText(GetName(bytes, offset, field.nameBytes));
    case FieldType::F32: {
        // Gives the shortest digits that read back as the same float, and writes no terminator,
        // hence the end pointer.
        const auto end = std::to_chars(text, text + sizeof text, GetF32(bytes, offset)).ptr;
        return std::string(text, end);
    }
    case FieldType::I32:
        std::snprintf(text, sizeof text, "%" PRId32, std::int32_t(GetU32(bytes, offset)));
        return text;
    case FieldType::U32:
        std::snprintf(text, sizeof text, "%" PRIu32, GetU32(bytes, offset));
        return text;
    case FieldType::Hex:
        std::snprintf(text, sizeof text, "0x%" PRIx32, GetU32(bytes, offset));
        return text;
    }
    return {};
}

} // namespace

bool ParseFieldLine(const Layout& layout, const std::vector<Token>& tokens, ByteVector& bytes,
                    std::string& error) {
    const int index = layout.Find(tokens[0].text);
    if (index < 0) {
        error = "\"" + tokens[0].text + "\" is not a field of this record";
        return false;
    }
    const Field& field = layout.GetFields()[std::size_t(index)];
    if (int(tokens.size()) - 1 != field.count) {
        error = std::string(field.name) + " takes " + std::to_string(field.count) +
                (field.count == 1 ? " value" : " values") + ", not " +
                std::to_string(tokens.size() - 1);
        return false;
    }
    for (int i = 0; i < field.count; ++i) {
        // Values lie back to back: with a field at offset 12, its second 4-byte value goes to 16.
        // If a later value fails, the earlier ones are already stored.
        const int offset = layout.GetOffset(std::size_t(index)) + i * field.ValueBytes();
        if (!ParseValue(field, tokens[std::size_t(i) + 1], bytes, offset, error))
            return false;
    }
    return true;
}

void WriteFieldLines(std::ostream& text, const Layout& layout, const ByteVector& bytes,
                     const ByteVector& defaults) {
    const auto& fields = layout.GetFields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const int offset = layout.GetOffset(f);
        const auto begin = std::ptrdiff_t(offset), end = begin + fields[f].Bytes();
        // Compares bytes, not values, so -0.0 differs from 0.0. A field with one changed value is
        // written with all its values, because ParseFieldLine demands the full count. Both buffers
        // must cover the whole layout.
        if (std::equal(bytes.begin() + begin, bytes.begin() + end, defaults.begin() + begin))
            continue;
        text << "  " << fields[f].name;
        for (int i = 0; i < fields[f].count; ++i)
            text << ' ' << FormatValue(fields[f], bytes, offset + i * fields[f].ValueBytes());
        text << '\n';
    }
}

bool NameIsWritable(const std::string& name, std::string& error) {
    if (name.find_first_of("\"\r\n") == std::string::npos)
        return true;
    error = "the name \"" + name + "\" holds a quote or a line break";
    return false;
}

bool NamesAreWritable(const Layout& layout, const ByteVector& bytes, std::string& error) {
    const auto& fields = layout.GetFields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].type != FieldType::Name)
            continue;
        for (int i = 0; i < fields[f].count; ++i) {
            const int offset = layout.GetOffset(f) + i * fields[f].nameBytes;
            const std::string name = GetName(bytes, offset, fields[f].nameBytes);
            if (int(name.size()) == fields[f].nameBytes) {
                error = std::string("the ") + fields[f].name + " \"" + name +
                        "\" fills its field without a terminator";
                return false;
            }
            if (!NameIsWritable(name, error))
                return false;
        }
    }
    return true;
}

} // namespace kavtool
