#pragma once
// The byte layouts of a ".kav" file's records, as named fields: the environment block, a
// terrain texture record and each object class's scenario record (its base's part first). The
// text form names the same fields, so one table serves the writer, the reader and the text.

#include <cstdint>
#include <string>
#include <vector>

namespace kavtool {

enum class FieldType {
    I32,  // signed, written in decimal
    U32,  // unsigned, written in decimal
    Hex,  // unsigned, written as 0x...
    F32,  // single-precision float
    Name, // NUL-terminated text padded to a fixed size
};

struct Field {
    const char* name;
    FieldType type;
    int count = 1;        // values in the field
    int nameBytes = 0;    // size of each Name value
    bool mirrorY = false; // values come in (x, y[, z]) groups; y is mirrored in instances
    int group = 2;        // values per group when mirrorY is set

    int ValueBytes() const { return type == FieldType::Name ? nameBytes : 4; }
    int Bytes() const { return ValueBytes() * count; }
};

// A record: its fields in file order with their byte offsets.
class Layout {
public:
    Layout() = default;
    explicit Layout(std::vector<Field> fields);

    const std::vector<Field>& GetFields() const { return mFields; }
    int GetOffset(std::size_t index) const { return mOffsets[index]; }
    int GetBytes() const { return mBytes; }
    // -1 when the record has no such field.
    int Find(const std::string& name) const;

private:
    std::vector<Field> mFields;
    std::vector<int> mOffsets;
    int mBytes = 0;
};

const Layout& EnvironmentLayout();   // the 396-byte block
const Layout& TextureRecordLayout(); // after the record's name
// The scenario record of a class (any case); null when the tool does not know the class.
const Layout* FindClassLayout(const std::string& className);
// The classes the tool writes, by their factory names.
std::vector<std::string> GetKnownClasses();

} // namespace kavtool
