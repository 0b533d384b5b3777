/*
 * Keeps the quadrants around the viewpoint loaded from a square map file and answers height and
 * texture queries. Init finds or expands the file, checks its shape and empties the cache; Update
 * then frees slots outside the three by three block and loads what is missing. mQuadrantIndex maps
 * a quadrant to its slot while mSlotColumn and mSlotRow map back, so they change together, with
 * unused slots on mFreeStack. Heights come from the file and textures from mTextureMap, so neither
 * query looks at the cached slots.
 */
#include "terrain/Atlas.h"

#include "foundation/Debugger.h"
#include "foundation/HuffmanExpander.h"
#include "platform/FileSystem.h"
#include "terrain/TerrainSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace terrain_format;

namespace {

// Names come with either separator: the game's own or a host path.
std::string WithoutExtension(const std::string& name) {
    // A dot counts only after the last separator, so "maps.v2/island" stays whole while
    // "maps.v2/island.tgf" loses its ending.
    const size_t separator = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        return name.substr(0, dot);
    return name;
}

std::string BaseName(const std::string& name) {
    const std::string stem = WithoutExtension(name);
    const size_t separator = stem.find_last_of("\\/");
    return separator == std::string::npos ? stem : stem.substr(separator + 1);
}

bool Expand(const std::string& from, const std::string& to) {
    std::FILE* input = platform::OpenFile(from, "rb");
    if (!input)
        return false;
    std::FILE* output = platform::OpenFile(to, "wb");
    if (!output) {
        std::fclose(input);
        return false;
    }
    const bool expanded = HuffmanDecoder(input, output);
    std::fclose(input);
    // Buffered bytes can still fail to reach the disk at the close, so its result counts as much
    // as the decoder's.
    const bool written = std::fclose(output) == 0;
    if (!expanded || !written) {
        platform::DeleteFile(to); // a half-expanded file is never opened
        return false;
    }
    return true;
}

} // namespace

Atlas::Atlas() {
    ResetCache();
}

void Atlas::ResetCache() {
    std::fill(std::begin(mQuadrantIndex), std::end(mQuadrantIndex), std::int16_t(-1));
    for (int s = 0; s < kSlots; ++s) {
        mSlotColumn[s] = mSlotRow[s] = kFreeSlot;
        mFreeStack[s] = std::int16_t(s);
    }
    mFreeCount = kSlots;
}

Atlas::~Atlas() {
    mFile.reset();
    DeleteExpandedFile();
}

void Atlas::DeleteExpandedFile() {
    // mExpandedFile is set only for a copy that ResolveFile made, so a map opened in place is
    // never deleted.
    if (mExpandedFile.Length() > 0)
        platform::DeleteFile(mExpandedFile.GetText());
    mExpandedFile = "";
}

bool Atlas::ResolveFile(const char* fileName, Filename& resolved) {
    if (platform::PathExists(fileName)) {
        resolved = fileName;
        return true;
    }
    // A missing "island.tgf" is looked for as "island.tgz" beside it and expanded to "island.tgf"
    // under tempPath, which is joined as plain text and so must bring its own trailing separator.
    const std::string coded = WithoutExtension(fileName) + ".tgz";
    if (!platform::PathExists(coded))
        return false;
    const std::string expanded = gTerrainSettings.tempPath + BaseName(fileName) + ".tgf";
    if (!Expand(coded, expanded) || !platform::PathExists(expanded))
        return false;
    mExpandedFile = expanded.c_str();
    resolved = mExpandedFile;
    return true;
}

int Atlas::Init(const char* fileName, std::vector<std::uint8_t> textureMap, int textureMapSide) {
    if (mFile) {
        mFile.reset();
        DeleteExpandedFile();
    }
    // The slots held records of the file just closed: a new file starts with an empty cache.
    ResetCache();
    mInitialised = false;
    Filename resolved;
    if (!ResolveFile(fileName, resolved))
        return 1;
    mFile = std::make_unique<QuadrantFile>();
    if (!mFile->Open(resolved.GetText())) {
        mFile.reset();
        DeleteExpandedFile();
        return 1;
    }
    const int cells = mFile->GetCellsPerRow();
    if (cells != mFile->GetCellsPerColumn()) {
        LogLine("ERROR: map is not square.");
        return 1;
    }
    if (cells % kQuadrantCells != 0) {
        gDebugger << "ERROR: map is not a multiple of quadrant size: " << cells << ":"
                  << kQuadrantCells << '\n'
                  << std::flush;
        gDebugger.Flush();
        return 1;
    }
    const int quadrants = cells / kQuadrantCells;
    if (quadrants > kMaxQuadrants || quadrants < kMinQuadrants) {
        gDebugger << (quadrants > kMaxQuadrants ? "ERROR: map is too big:"
                                                : "ERROR: map is too small:")
                  << cells << '\n'
                  << std::flush;
        gDebugger.Flush();
        return 1;
    }
    const int side = cells / 2;
    // An empty texture map is accepted; otherwise it needs one byte for each two by two cells, so
    // 512 cells a side need 256 by 256, or 65536 bytes.
    if (!textureMap.empty() &&
        (textureMapSide != side || textureMap.size() != std::size_t(side) * std::size_t(side))) {
        gDebugger << "ERROR: texture map is " << textureMapSide << " wide, the map needs " << side
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
        return 1;
    }
    mQuadrantsPerSide = quadrants;
    mCellsPerSide = cells;
    mWorldSize = quadrants * int(kQuadrantSize);
    mViewpointMinX = mViewpointMinY = kQuadrantSize;
    mViewpointMaxX = mViewpointMaxY = float(mWorldSize) - kQuadrantSize;
    mTextureMap = std::move(textureMap);
    mTextureMapSide = side;
    LogLine("atlas is initialized");
    mInitialised = true;
    return 0;
}

void Atlas::FreeSlot(int slot) {
    // The index entry is found through the slot's column and row, so it has to be cleared before
    // they are; the slot must be in use.
    mQuadrantIndex[mSlotColumn[slot] * 64 + mSlotRow[slot]] = -1;
    mSlotColumn[slot] = mSlotRow[slot] = kFreeSlot;
    mFreeStack[mFreeCount++] = std::int16_t(slot);
}

// Returns true when at least one quadrant was loaded. Only newly loaded slots get a records entry,
// so the caller must keep that array between calls. Moving the centre from column 3 to 4 frees the
// three slots of column 2, loads column 5 and marks the other six unchanged.
bool Atlas::Update(const Vector3& viewpoint, const std::uint8_t* records[kSlots],
                   std::uint8_t changed[kSlots]) {
    if (!mInitialised)
        return false;
    mCurrentX = std::clamp(viewpoint.x, mViewpointMinX, mViewpointMaxX);
    mCurrentY = std::clamp(viewpoint.y, mViewpointMinY, mViewpointMaxY);
    // At the upper bound the viewpoint's quadrant is the last one; the block's centre stays
    // one short of it so that the block never reaches past the map.
    const int c = std::clamp(WorldToQuadrant(mCurrentX), 1, mQuadrantsPerSide - 2);
    // With 8 quadrants a viewpoint at the upper limit is in quadrant 7, the centre becomes 6 and
    // the block covers 5 to 7. The map needs at least 3 quadrants a side, or the clamp's low end
    // would lie above its high end.
    const int r = std::clamp(WorldToQuadrant(mCurrentY), 1, mQuadrantsPerSide - 2);
    for (int slot = 0; slot < kSlots && mFreeCount < kSlots; ++slot) {
        if (mSlotColumn[slot] != kFreeSlot &&
            (std::abs(mSlotColumn[slot] - c) > 1 || std::abs(mSlotRow[slot] - r) > 1))
            FreeSlot(slot);
    }
    static constexpr int kOrder[kSlots][2] = {{0, 0},  {-1, 1}, {-1, 0}, {-1, -1}, {0, 1},
                                              {0, -1}, {1, 1},  {1, 0},  {1, -1}};
    bool loaded = false;
    for (const auto& offset : kOrder) {
        const int column = c + offset[0], row = r + offset[1];
        const int cached = mQuadrantIndex[column * 64 + row];
        if (cached >= 0) {
            changed[cached] = 0;
            continue;
        }
        if (mFreeCount == 0) {
            LogLine("uh-oh, logic error -- no room in quadrant cache");
            continue;
        }
        const int slot = mFreeStack[--mFreeCount];
        mSlotColumn[slot] = std::int16_t(column);
        mSlotRow[slot] = std::int16_t(row);
        mQuadrantIndex[column * 64 + row] = std::int16_t(slot);
        records[slot] = mFile->GetRecord(column, row);
        changed[slot] = 1;
        loaded = true;
    }
    return loaded;
}

int Atlas::GetQuadrantSlot(int column, int row) const {
    if (column < 0 || row < 0 || column >= mQuadrantsPerSide || row >= mQuadrantsPerSide)
        return -1;
    return mQuadrantIndex[column * 64 + row];
}

bool Atlas::IsCached(int column, int row) const {
    return GetQuadrantSlot(column, row) > -1;
}

void Atlas::GetSlotQuadrant(int slot, int& column, int& row) const {
    const bool valid = slot >= 0 && slot < kSlots;
    column = valid ? mSlotColumn[slot] : kFreeSlot;
    row = valid ? mSlotRow[slot] : kFreeSlot;
}

// At the upper limit this is the last quadrant, one past the centre of the cached block.
void Atlas::GetViewQuadrant(int& column, int& row) const {
    column = WorldToQuadrant(mCurrentX);
    row = WorldToQuadrant(mCurrentY);
}

int Atlas::WorldToQuadrant(float coordinate) const {
    if (mQuadrantsPerSide < 1)
        return 0;
    // The remainder wraps, so index 8 on an 8-quadrant map becomes 0; Update's viewpoint limits
    // stop short of that.
    return IndexIn(coordinate * (1.0f / kQuadrantSize), 1 << 20) % mQuadrantsPerSide;
}

float Atlas::GetHeight(const Vector3& point, KeptFileHeight* kept) const {
    if (!mFile || !mFile->IsLoaded())
        return 0.0f;
    const float limit = float(mWorldSize);
    // Points off the map take the height at its nearest edge.
    const float x = std::clamp(point.x, 0.0f, limit), y = std::clamp(point.y, 0.0f, limit);
    return kept ? mFile->GetKeptHeight(x, y, *kept) : mFile->GetHeight(x, y);
}

int Atlas::GetTextureIndex(const Vector3& point) const {
    if (mTextureMap.empty() || mTextureMapSide < 1)
        return 0;
    const int last = mTextureMapSide - 1;
    const int tx = IndexIn(std::round(point.x / 32.0f), last);
    const int ty = IndexIn(std::round(point.y / 32.0f), last);
    // Rows run from the highest y down, and bytes are stored one up, so 0 gives -1. With a side of
    // 256, the point (64, 0) gives tx 2 and ty 0 and reads byte 255 * 256 + 2 = 65282.
    return int(mTextureMap[std::size_t((last - ty) * mTextureMapSide + tx)]) - 1;
}
