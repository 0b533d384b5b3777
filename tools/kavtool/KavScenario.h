#pragma once
// A scenario as the tool holds it between its text and its ".kav" form. Records keep their
// values as the text gives them: positions in world coordinates, y not yet mirrored.

#include "tools/kavtool/KavLayouts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kavtool {

using ByteVector = std::vector<std::uint8_t>;

struct ObjectRecord {
    std::string className;
    ByteVector bytes; // laid out as FindClassLayout(className)
};

struct TextureRecord {
    std::string name;
    ByteVector bytes; // laid out as TextureRecordLayout()
};

struct TemplateRecord {
    std::string name;
    ObjectRecord record;
};

struct InstanceRecord {
    std::int32_t templateIndex = 0;
    ObjectRecord record;
};

struct ScenarioLayer {
    std::string name;
    std::vector<InstanceRecord> instances;
};

// A place in the text that names a script group, resolved once the script is assembled.
struct GroupReference {
    std::string name;
    int line = 0;
    std::int32_t templateIndex = -1; // the template's field, or else the instance's
    std::size_t layer = 0;
    std::size_t instance = 0;
    int offset = 0;
};

struct Scenario {
    std::string name;
    std::int32_t scriptStart = -1;
    // The script section's bytes (the empty script unless a script is loaded), the script's
    // text file and what the scenario text names by group name.
    ByteVector script = ByteVector(12, 0);
    std::string scriptFile;
    std::string scriptStartName;
    std::vector<GroupReference> groupReferences;
    std::uint32_t victoryCode = 0;
    ByteVector environment = ByteVector(std::size_t(EnvironmentLayout().GetBytes()));
    std::string terrainName;
    std::uint32_t cellsPerRow = 0;
    std::uint32_t cellsPerColumn = 0;
    std::uint32_t terrainReserved = 0;
    std::string textureMapFile; // where the text keeps the map: one byte per 2 x 2 cells
    ByteVector textureMap;
    std::vector<TextureRecord> textures;
    std::vector<TemplateRecord> templates;
    std::vector<ScenarioLayer> layers;

    // The world's extent along y, by which instance y values are mirrored in the file.
    std::int32_t GetWorldExtentY() const { return std::int32_t(cellsPerColumn) * 16; }
    std::size_t GetTextureMapBytes() const {
        return std::size_t(cellsPerRow) * std::size_t(cellsPerColumn) / 4;
    }
};

// Little-endian values at a byte offset of a record.
std::uint32_t GetU32(const ByteVector& bytes, int offset);
void PutU32(ByteVector& bytes, int offset, std::uint32_t value);
float GetF32(const ByteVector& bytes, int offset);
void PutF32(ByteVector& bytes, int offset, float value);
// A fixed name field: the text up to its first NUL.
std::string GetName(const ByteVector& bytes, int offset, int size);
void PutName(ByteVector& bytes, int offset, int size, const std::string& text);

// world y <-> file y for every mirrored value of the record.
void MirrorRecordY(const Layout& layout, ByteVector& bytes, std::int32_t extentY);

} // namespace kavtool
