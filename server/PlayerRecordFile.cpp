/*
 * Writes and reads a player's alliance words and statistics byte by byte, so the result depends
 * neither on the machine's byte order nor on struct padding. Both directions go through the fields
 * in the same order, and a change to one needs the same change in the other. One record takes 32 +
 * 552 = 584 bytes.
 */
#include "server/PlayerRecordFile.h"

#include <bit>
#include <istream>
#include <ostream>

namespace {

void WriteU32(std::ostream& file, uint32_t value) {
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    file.write(bytes, 4);
}

bool ReadU32(std::istream& file, uint32_t& value) {
    // Unsigned, so that a byte above 127 is not sign-extended into the higher bits when widened.
    unsigned char bytes[4];
    if (!file.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
            uint32_t(bytes[3]) << 24;
    return true;
}

bool ReadI32(std::istream& file, int32_t& value) {
    uint32_t bits = 0;
    const bool read = ReadU32(file, bits);
    // The value is set even when the read fails, and is then 0.
    value = std::bit_cast<int32_t>(bits);
    return read;
}

bool ReadF32(std::istream& file, float& value) {
    uint32_t bits = 0;
    const bool read = ReadU32(file, bits);
    // Copies the bit pattern and converts nothing, so a float comes back exactly as it was
    // written.
    value = std::bit_cast<float>(bits);
    return read;
}

} // namespace

void WritePlayerRecordFields(std::ostream& file, const uint32_t (&alliances)[kPlayerCount],
                             const PlayerStats& stats) {
    for (uint32_t word : alliances)
        WriteU32(file, word);
    WriteU32(file, uint32_t(stats.mCreaturesGained));
    WriteU32(file, uint32_t(stats.mStructuresGained));
    WriteU32(file, uint32_t(stats.mCreatureKills));
    WriteU32(file, uint32_t(stats.mStructureKills));
    for (float value : stats.mAnimaGathered)
        WriteU32(file, std::bit_cast<uint32_t>(value));
    for (float value : stats.mAnimaSpent)
        WriteU32(file, std::bit_cast<uint32_t>(value));
    for (int16_t count : stats.mClassCounts) {
        // Goes through uint16_t so that the shift works on plain bits: -2 is written as FE FF.
        const char bytes[2] = {char(uint16_t(count)), char(uint16_t(count) >> 8)};
        file.write(bytes, 2);
    }
}

bool ReadPlayerRecordFields(std::istream& file, uint32_t (&alliances)[kPlayerCount],
                            PlayerStats& stats) {
    for (uint32_t& word : alliances)
        if (!ReadU32(file, word))
            return false;
    if (!ReadI32(file, stats.mCreaturesGained) || !ReadI32(file, stats.mStructuresGained) ||
        !ReadI32(file, stats.mCreatureKills) || !ReadI32(file, stats.mStructureKills))
        return false;
    for (float& value : stats.mAnimaGathered)
        if (!ReadF32(file, value))
            return false;
    for (float& value : stats.mAnimaSpent)
        if (!ReadF32(file, value))
            return false;
    for (int16_t& count : stats.mClassCounts) {
        unsigned char bytes[2];
        if (!file.read(reinterpret_cast<char*>(bytes), 2))
            return false;
        count = int16_t(uint16_t(bytes[0] | bytes[1] << 8));
    }
    return true;
}
