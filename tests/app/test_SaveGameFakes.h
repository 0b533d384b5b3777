/*
 * Stands in for the game's subsystems when a save is written or loaded, and adds small helpers for
 * reading and changing the file's bytes. Saving takes its values from `saved` and loading fills
 * `loaded`, so a test can use one object to write and another to read and compare the two. The
 * fault controls are plain fields that a test sets before it saves or loads. The byte helpers work
 * on a whole file held in memory, with words stored low byte first.
 */
#pragma once
// Game sections for save tests: each writes recognisable bytes of the size the real
// subsystem writes, reads them back into fields the tests compare, and can be made to fail.

#include "foundation/SaveGameFile.h"
#include "app/saves/SaveGameSections.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The section methods must write and read in the same format, since the file holds no marks
// between sections. A change to one side needs the same change in its partner and in the offsets
// the tests compute.
class FakeSaveSections : public SaveGameSections {
public:
    // What the sections write; the loads fill `loaded`.
    struct State {
        std::string script = "script variables";
        float terrain[3] = {0.25f, 0.5f, 0.75f}; // time of day, two cloud offsets
        std::vector<uint32_t> objectIds = {7, 11, 13};
        std::string messages = "chat line";
    };
    // Limits handed to ReadLength, so a damaged length is refused before memory is set aside for
    // it.
    static constexpr uint32_t kTextLimit = 1024;
    static constexpr uint32_t kObjectLimit = 4096;

    State saved;
    // Blank to begin with, so a section that was not loaded cannot pass for one that was.
    State loaded{"", {0, 0, 0}, {}, ""};
    std::vector<float> progress;

    // Fault injection.
    std::string failing; // the section that reports failure
    // Tests move this away from the right size to cut the player records short or lengthen them.
    std::size_t playerRecordsSize = kPlayerRecordsSize;
    std::size_t terrainFloats = 3; // written and read

    // Player i's alliance word toward j, and the byte its set-up record is filled with.
    static uint32_t Alliance(int i, int j) { return 0xA0000000u | uint32_t(i * 8 + j); }
    // Gives 0x10 to 0x17 for the eight players, so records in the wrong order show up.
    static uint8_t RecordByte(int i) { return static_cast<uint8_t>(0x10 + i); }

    bool SavePlayerRecords(SaveGameFile& file) override {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kSavedPlayerCount; ++i) {
            for (int j = 0; j < kSavedPlayerCount; ++j)
                for (int k = 0; k < 4; ++k)
                    bytes.push_back(static_cast<uint8_t>(Alliance(i, j) >> (8 * k)));
            bytes.insert(bytes.end(), kPlayerSetupRecordSize, RecordByte(i));
        }
        // Cuts the 4672 bytes to a smaller size or fills up with zeros to a larger one.
        bytes.resize(playerRecordsSize);
        return failing != "players" && file.Write(bytes.data(), bytes.size());
    }
    bool SaveScriptingState(SaveGameFile& file) override {
        return failing != "script" && WriteText(file, saved.script);
    }
    bool SaveTerrainState(SaveGameFile& file) override {
        // The index wraps, so a fourth float is the first one again and the array is not overrun.
        // The values are written even when the section is set to fail.
        for (std::size_t i = 0; i < terrainFloats; ++i)
            file.WriteF32(saved.terrain[i % 3]);
        return failing != "terrain";
    }
    // Writes the count and then each id, 4 + 3 * 4 = 16 bytes by default. A failure is reported
    // only after the data is written.
    bool SaveObjects(SaveGameFile& file) override {
        file.WriteU32(static_cast<uint32_t>(saved.objectIds.size()));
        for (uint32_t id : saved.objectIds)
            file.WriteU32(id);
        return failing != "objects";
    }
    bool SaveInterfaceState(SaveGameFile& file) override {
        return failing != "interface" && WriteText(file, saved.messages);
    }

    bool LoadScriptingState(SaveGameFile& file) override {
        return failing != "script" && ReadText(file, loaded.script);
    }
    bool LoadTerrainState(SaveGameFile& file) override {
        // The results of the reads are ignored here, so a short file does not make this return
        // false.
        for (std::size_t i = 0; i < terrainFloats; ++i)
            file.ReadF32(loaded.terrain[i % 3]);
        return failing != "terrain";
    }
    bool LoadObjects(SaveGameFile& file) override {
        uint32_t count = 0;
        // The count is checked before the vector is sized from it.
        if (!file.ReadLength(count, kObjectLimit, 4))
            return false;
        loaded.objectIds.assign(count, 0);
        for (uint32_t& id : loaded.objectIds)
            file.ReadU32(id);
        return failing != "objects";
    }
    bool LoadInterfaceState(SaveGameFile& file) override {
        return failing != "interface" && ReadText(file, loaded.messages);
    }
    void ReportLoadingProgress(float value) override { progress.push_back(value); }

private:
    // The length comes first and no terminator follows: "chat line" takes 4 + 9 = 13 bytes.
    static bool WriteText(SaveGameFile& file, const std::string& text) {
        return file.WriteU32(static_cast<uint32_t>(text.size())) &&
               file.Write(text.data(), text.size());
    }
    static bool ReadText(SaveGameFile& file, std::string& text) {
        uint32_t length = 0;
        if (!file.ReadLength(length, kTextLimit))
            return false;
        // The string is given its full length first, because Read fills its buffer in place.
        text.assign(length, '\0');
        return file.Read(text.data(), length);
    }
};

// A file's bytes that a reader must refuse, named for the test's trace.
struct BadFileCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

// A missing file gives an empty vector, the same as an empty file; a test that must tell them
// apart has to check.
inline std::vector<uint8_t> ReadAllBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Replaces what the file held. The unnamed stream closes at the end of the statement, so the
    // bytes can be read back at once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t U32At(const std::vector<uint8_t>& bytes, std::size_t offset) {
    // The bytes 00 01 00 00 give 256. at() throws if the word runs past the end, so a short file
    // fails the test instead of reading outside the vector.
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 |
           uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24;
}

// Overwrites four bytes in place and never lengthens the vector.
inline void PutU32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes.at(offset + k) = static_cast<uint8_t>(value >> (8 * k));
}

// Takes a field of fixed size and ends it at the first zero byte, or keeps it whole if there is
// none. The range is not checked, so offset + size must lie within the bytes.
inline std::string TextAt(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(bytes.data() + offset), size);
    return text.substr(0, text.find('\0'));
}

// Files in a directory, for checking that nothing was left behind.
inline std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to let tests compare
    // the list directly.
    std::sort(names.begin(), names.end());
    return names;
}
