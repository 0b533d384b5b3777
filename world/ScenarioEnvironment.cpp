/*
 * Converts the scenario's environment block between a struct and its fixed run of bytes. Both
 * directions go through Walk, which visits the fields in file order and lets a BlockCursor copy
 * each one in or out and move on. The struct's own layout and padding therefore never reach the
 * file.
 */
#include "world/ScenarioEnvironment.h"

#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// Reads and writes the block field by field through one cursor, so the two stay in step.
class BlockCursor {
public:
    explicit BlockCursor(std::uint8_t* bytes) : mBytes(bytes) {}

    // Builds the value from single bytes, lowest first, so the file stays little-endian on any
    // host: 2C 01 00 00 reads as 0x2C + (0x01 << 8) = 300. The bit_cast carries floats over
    // without changing a bit.
    template <typename T>
    void Field(T& value, bool reading) {
        static_assert(sizeof(T) == 4);
        std::uint32_t bits = 0;
        if (reading) {
            for (int i = 0; i < 4; ++i)
                bits |= std::uint32_t(mBytes[mOffset + i]) << (8 * i);
            value = std::bit_cast<T>(bits);
        } else {
            bits = std::bit_cast<std::uint32_t>(value);
            for (int i = 0; i < 4; ++i)
                mBytes[mOffset + i] = std::uint8_t(bits >> (8 * i));
        }
        mOffset += 4;
    }
    // Copies the bytes as they stand, with no change of byte order; used for the names and the
    // water settings.
    void Raw(void* field, int size, bool reading) {
        if (reading)
            std::memcpy(field, mBytes + mOffset, size_t(size));
        else
            std::memcpy(mBytes + mOffset, field, size_t(size));
        mOffset += size;
    }
    int GetOffset() const { return mOffset; }

private:
    std::uint8_t* mBytes;
    int mOffset = 0;
};

// The order of these calls is the file format. The widths must add up to kBytes, as the cursor
// keeps no end of its own: everything but light and sky takes 300 bytes, which leaves 96 for their
// 24 channels.
void Walk(BlockCursor& c, ScenarioEnvironment& e, bool reading) {
    DayNightValues& d = e.dayNight;
    c.Field(e.startSeconds, reading);
    c.Field(d.dayLength, reading);
    c.Field(d.sunsetSeconds, reading);
    c.Field(d.dayAmbientFraction, reading);
    c.Field(d.dayAmbientScale, reading);
    c.Field(d.unused1, reading);
    c.Field(d.sunsetAmbientScale, reading);
    c.Field(d.nightAmbientFraction, reading);
    c.Field(d.nightAmbientScale, reading);
    c.Field(d.unused2, reading);
    c.Field(d.sunriseAmbientScale, reading);
    for (auto& colour : d.light)
        for (int& channel : colour)
            c.Field(channel, reading);
    for (auto& colour : d.sky)
        for (int& channel : colour)
            c.Field(channel, reading);
    c.Raw(e.cloudTexture, 32, reading);
    c.Field(e.reserved, reading);
    c.Field(e.cloudScale, reading);
    c.Field(e.cloudOffset[0], reading);
    c.Field(e.cloudOffset[1], reading);
    c.Field(e.cloudHeight, reading);
    c.Field(e.cloudSpeed[0], reading);
    c.Field(e.cloudSpeed[1], reading);
    c.Raw(e.waterMaterials, 3 * 32, reading);
    for (float& value : e.waveFirst)
        c.Field(value, reading);
    for (float& value : e.waveSecond)
        c.Field(value, reading);
    c.Raw(e.waterSettings, 3 * 4, reading);
    for (std::int32_t& track : e.music)
        c.Field(track, reading);
}

} // namespace

// The whole block is read before any field is set, so a short read leaves out as it was.
bool ReadScenarioEnvironment(std::istream& file, ScenarioEnvironment& out) {
    std::uint8_t bytes[ScenarioEnvironment::kBytes];
    if (!file.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return false;
    BlockCursor cursor(bytes);
    Walk(cursor, out, true);
    // Names are fixed fields: keep them terminated whatever the file held.
    out.cloudTexture[31] = '\0';
    for (auto& name : out.waterMaterials)
        name[31] = '\0';
    return true;
}

void WriteScenarioEnvironment(std::ostream& file, const ScenarioEnvironment& environment) {
    std::uint8_t bytes[ScenarioEnvironment::kBytes] = {};
    // Walk takes a struct it may change, so writing works on a copy of the const one.
    ScenarioEnvironment copy = environment;
    BlockCursor cursor(bytes);
    Walk(cursor, copy, false);
    file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
