/*
 * Turns a Scenario into the bytes of a .kav file and back. WriteKav appends the sections through
 * Writer, while ReadKav pulls them in the same order through Reader, whose offset moves only
 * forward. The order carries meaning: the terrain must be read before the layers, whose objects
 * are mirrored by the world's extent, and the templates before the instances that index them.
 * Failures travel up as false, with the message left in the caller's error string. A change to the
 * layout has to be made on both sides.
 */
#include "tools/kavtool/KavBinary.h"

#include "tools/kavtool/KavFields.h"
#include "tools/scriptasm/ScriptProgram.h"

#include <sstream>

namespace kavtool {
namespace {

constexpr int kNameBytes = 32;
constexpr int kLongNameBytes = 256;

// Collects the output in memory. It checks nothing, so blocks passed to Raw must already have the
// length that the reader will expect.
class Writer {
public:
    void U32(std::uint32_t value) {
        // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(std::uint8_t(value >> (8 * i)));
    }
    void Name(const std::string& text, int size) {
        // The field starts as zeros, so whatever PutName leaves untouched reaches the file as zero
        // and the field is size bytes long however short the text.
        ByteVector field(std::size_t(size), 0);
        PutName(field, 0, size, text);
        Raw(field);
    }
    void Raw(const ByteVector& bytes) { mBytes.insert(mBytes.end(), bytes.begin(), bytes.end()); }
    // Moves the buffer out, so this is the last call to make on a writer.
    ByteVector Take() { return std::move(mBytes); }

private:
    ByteVector mBytes;
};

// Reads the file front to back; the first failure keeps its message and stops the rest.
class Reader {
public:
    // Both arguments are held by reference and must outlive the reader.
    Reader(const ByteVector& bytes, std::string& error) : mBytes(bytes), mError(error) {}

    bool Bytes(ByteVector& out, std::size_t size, const char* what) {
        // mOffset never passes the end, because it grows only after this test, so the subtraction
        // cannot wrap. Testing mOffset + size instead could overflow for a huge size and let the
        // read through.
        if (mBytes.size() - mOffset < size)
            return Fail(std::string("the file ends inside ") + what);
        out.assign(mBytes.begin() + std::ptrdiff_t(mOffset),
                   mBytes.begin() + std::ptrdiff_t(mOffset + size));
        mOffset += size;
        return true;
    }
    bool U32(std::uint32_t& out, const char* what) {
        ByteVector field;
        if (!Bytes(field, 4, what))
            return false;
        out = GetU32(field, 0);
        return true;
    }
    bool I32(std::int32_t& out, const char* what) {
        std::uint32_t value = 0;
        const bool ok = U32(value, what);
        out = std::int32_t(value);
        return ok;
    }
    bool Name(std::string& out, int size, const char* what) {
        ByteVector field;
        if (!Bytes(field, std::size_t(size), what))
            return false;
        out = GetName(field, 0, size);
        // A result as long as the field means that no terminator was found. In a 32-byte field the
        // longest accepted name is therefore 31 characters.
        if (int(out.size()) == size)
            return Fail(std::string(what) + " fills its field without a terminator");
        std::string fault;
        // Fail returns false, so the "or" both records the fault and yields the failing result.
        // Record and Marker use the same form.
        return NameIsWritable(out, fault) || Fail(fault);
    }
    // The record's bytes, refused when one of its names cannot be written as text.
    bool Record(const Layout& layout, ByteVector& out, const char* what) {
        std::string fault;
        if (!Bytes(out, std::size_t(layout.GetBytes()), what))
            return false;
        return NamesAreWritable(layout, out, fault) || Fail(fault);
    }
    // The script section as the game reads it.
    bool Script(ByteVector& out) {
        scriptasm::Program program;
        // ReadSection advances this copy, not mOffset. The reader thus stays at the section's
        // start, which is what a fault reports, and Bytes can then copy the whole section raw. The
        // parsed program serves only as a check and is dropped.
        std::size_t end = mOffset;
        std::string fault;
        if (!scriptasm::ReadSection(mBytes, end, program, fault))
            return Fail(fault);
        return Bytes(out, end - mOffset, "the script");
    }
    bool Marker(const char* where) {
        std::uint32_t marker = 0;
        if (!U32(marker, where))
            return false;
        return marker == 0 || Fail(std::string("the marker before ") + where + " is not 0");
    }
    // The offset given is where reading stands now: the start of a field that was cut short, but
    // the byte after a value that was read and then refused. A wrong marker at byte 0 is reported
    // at byte 4.
    bool Fail(const std::string& message) {
        std::ostringstream text;
        text << "at byte " << mOffset << ": " << message;
        mError = text.str();
        return false;
    }
    bool AtEnd() const { return mOffset == mBytes.size(); }

private:
    const ByteVector& mBytes;
    std::string& mError;
    std::size_t mOffset = 0;
};

void WriteObject(Writer& out, const ObjectRecord& record, std::int32_t mirrorExtent) {
    out.Name(record.className, kNameBytes);
    const Layout* layout = FindClassLayout(record.className);
    // Mirroring works on a copy, since the scenario is const and must keep its own coordinates. An
    // extent of 0 means no mirroring, and a class without a known layout is written as it stands.
    ByteVector bytes = record.bytes;
    if (layout && mirrorExtent != 0)
        MirrorRecordY(*layout, bytes, mirrorExtent);
    out.Raw(bytes);
}

bool ReadObject(Reader& in, ObjectRecord& record, std::int32_t mirrorExtent) {
    if (!in.Name(record.className, kNameBytes, "a class name"))
        return false;
    // The layout tells how many bytes the record takes. Without one the start of the next record
    // can't be found, so an unknown class ends the read here, whereas WriteObject lets it pass.
    const Layout* layout = FindClassLayout(record.className);
    if (!layout)
        return in.Fail("the class \"" + record.className + "\" is not one the tool knows");
    if (!in.Record(*layout, record.bytes, "an object record"))
        return false;
    if (mirrorExtent != 0)
        MirrorRecordY(*layout, record.bytes, mirrorExtent);
    return true;
}

bool ReadTerrain(Reader& in, Scenario& out) {
    std::uint32_t count = 0;
    if (!in.Name(out.terrainName, kLongNameBytes, "the terrain name") ||
        !in.U32(out.cellsPerRow, "the terrain size") ||
        !in.U32(out.cellsPerColumn, "the terrain size") ||
        !in.U32(count, "the texture record count"))
        return false;
    // Nothing is reserved from the count in the file. A false, huge count just runs until the
    // first short read fails, instead of asking for the memory up front.
    for (std::uint32_t i = 0; i < count; ++i) {
        TextureRecord record;
        if (!in.Name(record.name, kNameBytes, "a texture record") ||
            !in.Record(TextureRecordLayout(), record.bytes, "a texture record"))
            return false;
        out.textures.push_back(std::move(record));
    }
    // The texture map has no length of its own in the file. Its size comes from the scenario, so
    // the terrain fields above must be filled in before this call.
    return in.U32(out.terrainReserved, "the terrain") &&
           in.Bytes(out.textureMap, out.GetTextureMapBytes(), "the texture map");
}

bool ReadTemplates(Reader& in, Scenario& out) {
    std::uint32_t count = 0;
    if (!in.U32(count, "the template count"))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        TemplateRecord record;
        // Templates pass an extent of 0 and keep their stored coordinates; only placed instances
        // are mirrored. WriteKav makes the same distinction.
        if (!in.Name(record.name, kNameBytes, "a template name") ||
            !ReadObject(in, record.record, 0))
            return false;
        out.templates.push_back(std::move(record));
    }
    return true;
}

bool ReadLayers(Reader& in, Scenario& out) {
    std::uint32_t count = 0;
    if (!in.U32(count, "the layer count"))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        ScenarioLayer layer;
        std::int32_t instances = 0;
        if (!in.Name(layer.name, kLongNameBytes, "a layer name") ||
            !in.I32(instances, "an instance count"))
            return false;
        for (std::int32_t k = 0; k < instances; ++k) {
            InstanceRecord instance;
            if (!in.I32(instance.templateIndex, "an instance"))
                return false;
            // The index must name a template already read: with three templates, 0 to 2 pass. The
            // sign is tested before the cast, which would turn -1 into a huge unsigned number.
            if (instance.templateIndex < 0 ||
                std::size_t(instance.templateIndex) >= out.templates.size())
                return in.Fail("an instance names template " +
                               std::to_string(instance.templateIndex) + ", which does not exist");
            if (!ReadObject(in, instance.record, out.GetWorldExtentY()))
                return false;
            layer.instances.push_back(std::move(instance));
        }
        // A marker closes every layer, the last one too, although the message speaks of a next
        // layer.
        if (!in.Marker("the next layer"))
            return false;
        out.layers.push_back(std::move(layer));
    }
    return true;
}

} // namespace

// Writes the sections in the order ReadKav expects. The counts come from the vectors themselves,
// so they match the records that follow. Each literal 0 is a marker that the reader insists on.
ByteVector WriteKav(const Scenario& scenario) {
    Writer out;
    out.U32(0);
    out.U32(kKavVersion);
    out.Name(scenario.name, kNameBytes);
    out.U32(std::uint32_t(scenario.scriptStart));
    out.Raw(scenario.environment);
    out.U32(scenario.victoryCode);
    out.U32(0);
    out.Name(scenario.terrainName, kLongNameBytes);
    out.U32(scenario.cellsPerRow);
    out.U32(scenario.cellsPerColumn);
    out.U32(std::uint32_t(scenario.textures.size()));
    for (const TextureRecord& record : scenario.textures) {
        out.Name(record.name, kNameBytes);
        out.Raw(record.bytes);
    }
    out.U32(scenario.terrainReserved);
    out.Raw(scenario.textureMap);
    out.U32(0);
    out.U32(std::uint32_t(scenario.templates.size()));
    for (const TemplateRecord& record : scenario.templates) {
        out.Name(record.name, kNameBytes);
        WriteObject(out, record.record, 0);
    }
    out.U32(0);
    out.Raw(scenario.script);
    out.U32(std::uint32_t(scenario.layers.size()));
    for (const ScenarioLayer& layer : scenario.layers) {
        out.Name(layer.name, kLongNameBytes);
        out.U32(std::uint32_t(layer.instances.size()));
        for (const InstanceRecord& instance : layer.instances) {
            out.U32(std::uint32_t(instance.templateIndex));
            WriteObject(out, instance.record, scenario.GetWorldExtentY());
        }
        out.U32(0);
    }
    return out.Take();
}

// Clears out first, so nothing survives from an earlier load. After a failure out holds whatever
// was read up to that point and should not be used. The error string is written only on failure
// and isn't cleared on success.
bool ReadKav(const ByteVector& file, Scenario& out, std::string& error) {
    out = Scenario();
    Reader in(file, error);
    std::uint32_t version = 0, victory = 0;
    if (!in.Marker("the version") || !in.U32(version, "the version"))
        return false;
    if (version != kKavVersion)
        return in.Fail("version " + std::to_string(version) + " is not " +
                       std::to_string(kKavVersion));
    // The chain follows the file's order and stops at the first false, so no later section is read
    // from a wrong offset and the first message isn't overwritten.
    if (!in.Name(out.name, kNameBytes, "the scenario name") ||
        !in.I32(out.scriptStart, "the script start") ||
        !in.Record(EnvironmentLayout(), out.environment, "the environment") ||
        !in.U32(victory, "the victory code") || !in.Marker("the terrain") ||
        !ReadTerrain(in, out) || !in.Marker("the templates") || !ReadTemplates(in, out) ||
        !in.Marker("the script"))
        return false;
    out.victoryCode = victory;
    if (!in.Script(out.script) || !ReadLayers(in, out))
        return false;
    // A file that goes on after its last layer is refused, even though everything before that
    // point was read successfully.
    return in.AtEnd() || in.Fail("bytes follow the last layer");
}

} // namespace kavtool
