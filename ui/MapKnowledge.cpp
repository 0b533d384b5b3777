/*
 * Keeps what the maps may show: a grid of explored cells, snapshots of map objects by id, and the
 * creatures now in sight. Update drives it: between scans it marks only the viewpoint's cell, and
 * on a scan it prunes the snapshots, gathers the lookers, records what they see and then drops
 * creatures the scan did not stamp, in that order. GoToMapPoint uses the same grid to keep the
 * camera on explored ground. Save writes ids and cells only, and Load rebuilds the snapshots from
 * live objects, so the objects must exist before it runs.
 */
#include "ui/MapKnowledge.h"

#include "common/math/Quat.h"
#include "foundation/Debugger.h"
#include "foundation/SaveGameFile.h"
#include "server/PlayerRecord.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/Spectre.h"
#include "units/Building.h"
#include "world/Actor.h"
#include "world/Fountain.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// More remembered objects than this in a save is taken for a corrupt count.
constexpr uint32_t kMaxSavedIds = 1u << 20;
// Scan asks only these players for sight; anyone outside 1 to 4 contributes no lookers.
constexpr int32_t kFirstSightPlayer = 1, kLastSightPlayer = 4;

int32_t CellsFor(float worldSize) {
    // Takes the rim off both sides and drops any partial cell: 8192 gives (8192 - 2048) / 1024 =
    // 6. A world smaller than the two rims would go negative and gets 0, an empty grid.
    const int32_t cells = (int32_t(worldSize) - 2 * MapKnowledge::kRim) / MapKnowledge::kCellSize;
    return std::max(cells, 0);
}

} // namespace

// Members are initialised in the order they are declared, so mAcross must stay ahead of mDown and
// mCells, which are computed from it.
MapKnowledge::MapKnowledge(GameIntfHost& host, InterfaceWorld& world, float worldSize)
    : mHost(host), mWorld(world), mWorldSize(worldSize), mAcross(CellsFor(worldSize)),
      mDown(mAcross), mCells(size_t(mAcross) * size_t(mDown), 0) {}

bool MapKnowledge::IsMappedWorldSize(float worldSize) {
    return worldSize >= kSmallestMappedWorld;
}

bool MapKnowledge::IsRevealAll() const {
    return mHost.IsRevealAll();
}

// Rows count down from the high-y edge, so y is subtracted from the world size. In a world of 8192
// the point (3000, 7000) gives column 1976 / 1024 = 1 and row 168 / 1024 = 0. The inner max keeps
// the clamp range valid for an empty grid, where the result 0, 0 is not a real cell.
void MapKnowledge::CellOf(float x, float y, int32_t& column, int32_t& row) const {
    const int32_t wx = int32_t(x), wy = int32_t(y);
    column = std::clamp((wx - kRim) / kCellSize, 0, std::max(mAcross - 1, 0));
    row = std::clamp((int32_t(mWorldSize) - wy - kRim) / kCellSize, 0, std::max(mDown - 1, 0));
}

bool MapKnowledge::IsExplored(int32_t column, int32_t row) const {
    if (column < 0 || column >= mAcross || row < 0 || row >= mDown)
        return false;
    return mCells[size_t(row) * size_t(mAcross) + size_t(column)] != 0;
}

uint8_t* MapKnowledge::MarkExplored(const Vector3& position) {
    // CellOf still answers 0, 0 for an empty grid, so indexing without this test would read past
    // the vector.
    if (mCells.empty())
        return nullptr;
    int32_t column = 0, row = 0;
    CellOf(position.x, position.y, column, row);
    uint8_t& cell = mCells[size_t(row) * size_t(mAcross) + size_t(column)];
    // The change flags go up only for a newly explored cell, so standing still does not make the
    // maps rebuild their fog.
    if (!cell) {
        cell = 1;
        mBigMapChanged = mMinimapChanged = 1;
    }
    return &cell;
}

void MapKnowledge::Update(float elapsedSeconds) {
    mTimer += elapsedSeconds;
    if (mTimer < kScanInterval) {
        if (const Spectre* viewpoint = mHost.GetLocalSpectre())
            MarkExplored(viewpoint->s.mPosition);
        return;
    }
    // The remainder carries over: 1.55 s leaves 0.05 s. After a long frame, say 4 s, the 2.5 s
    // left would still be a full interval, so it is dropped and one call never scans twice. The
    // timer starts at a full interval, which makes the first call scan.
    mTimer -= kScanInterval;
    if (mTimer >= kScanInterval)
        mTimer = 0.0f;
    RefreshRemembered();
    Scan();
    SweepCreatures();
}

// Works from the live objects, in sight or not: vanished objects and dormant fountains are
// forgotten and owners are brought up to date, while position and kind stay as first recorded.
// Erasing already yields the next entry, hence the continue before the increment.
void MapKnowledge::RefreshRemembered() {
    for (auto it = mRemembered.begin(); it != mRemembered.end();) {
        const GameThing* object = mHost.FindObject(it->first);
        if (!object) {
            it = mRemembered.erase(it);
            continue;
        }
        if (object->ObjectTypeBits & type_bits::kFountain) {
            const auto* visible = dynamic_cast<const VObject*>(object);
            if (visible && visible->GetFountainState() == VObject::kDormantFountain) {
                it = mRemembered.erase(it);
                continue;
            }
        } else {
            it->second.ownerOrColour = uint32_t(object->s.mPlayerId);
        }
        ++it;
    }
}

// The first matching type bit decides. Negative means the object is no looker at all, while 0 is a
// looker without reach. For a building the second record value scales the first at night: 800 with
// 0.5 gives 400.
float MapKnowledge::SightOf(const GameThing& object) {
    if (object.ObjectTypeBits & type_bits::kSpectre) {
        const auto* viewpoint = dynamic_cast<const Spectre*>(&object);
        return viewpoint ? viewpoint->GetSightRadius() : -1.0f;
    }
    if (object.ObjectTypeBits & type_bits::kCreature) {
        const auto* actor = dynamic_cast<const Actor*>(&object);
        return actor ? actor->GetNightFactor() * actor->mSightRange : -1.0f;
    }
    if (object.ObjectTypeBits & type_bits::kBuilding) {
        const auto* building = dynamic_cast<const Building*>(&object);
        if (!building)
            return -1.0f;
        const float factor = GetWorldGround().IsNight() ? building->mRecordValue2 : 1.0f;
        return factor * building->mRecordValue1;
    }
    return -1.0f;
}

void MapKnowledge::Scan() {
    // Two alternating values are enough, because SweepCreatures removes every entry without the
    // current one, so nothing older than the previous scan survives to be confused with it.
    mPass ^= 1;
    mLookers.clear();
    const bool revealAll = IsRevealAll();
    if (revealAll) {
        // One looker at the origin with a huge radius stands in for all players. This branch marks
        // no cells as explored.
        mLookers.push_back({Vector3::Zero(), kRevealAllRadius});
    } else {
        const int32_t local = mHost.GetLocalPlayer();
        for (int32_t player = kFirstSightPlayer; player <= kLastSightPlayer; ++player) {
            if (player != local && !mWorld.AreAllied(local, player, kAllianceSharedSight))
                continue;
            if (const auto* objects = mWorld.GetPlayerObjects(player))
                for (const GameThing* object : *objects) {
                    // The viewpoint looks once, below, whether or not it is on the list.
                    const float sight =
                        (object->ObjectTypeBits & type_bits::kSpectre) ? -1.0f : SightOf(*object);
                    if (sight < 0.0f)
                        continue;
                    mLookers.push_back({object->s.mPosition, sight});
                    // Creatures open up the cell they stand in; buildings see objects but do not
                    // explore.
                    if (object->ObjectTypeBits & type_bits::kCreature)
                        MarkExplored(object->s.mPosition);
                }
            if (const GameThing* viewpoint = mWorld.GetPlayerSpectre(player)) {
                // A viewpoint without a usable sight radius still looks, with radius 0, and still
                // explores its cell.
                mLookers.push_back({viewpoint->s.mPosition, std::max(SightOf(*viewpoint), 0.0f)});
                MarkExplored(viewpoint->s.mPosition);
            }
        }
    }
    mSeenOthers.clear();
    mSeenCreatures.clear();
    mWorld.CollectSeenByAny(mSeenOthers, mSeenCreatures, mLookers);
    AddSeen();
    if (revealAll)
        mBigMapChanged = mMinimapChanged = 1;
}

void MapKnowledge::AddSeen() {
    for (int32_t id : mSeenOthers) {
        // Keeps the first snapshot and its running flash, and absorbs ids that the lookers report
        // more than once.
        if (mRemembered.count(id))
            continue;
        if (const GameThing* object = mHost.FindObject(id))
            Remember(id, *object);
    }
    // Indexing creates a missing entry without a flash; a known creature is only stamped again and
    // keeps its flash.
    for (int32_t id : mSeenCreatures)
        mCreatures[id].pass = mPass;
}

void MapKnowledge::Remember(int32_t id, const GameThing& object) {
    SeenObject seen;
    seen.x = object.s.mPosition.x;
    seen.y = object.s.mPosition.y;
    const auto* visible = dynamic_cast<const VObject*>(&object);
    seen.mapKind = visible ? uint32_t(visible->vs.mKillClass) : 0;
    const auto* fountain = dynamic_cast<const Fountain*>(&object);
    // For fountains the field holds the spray colour, so readers must know the kind before using
    // it as an owner.
    seen.ownerOrColour = (object.ObjectTypeBits & type_bits::kFountain) && fountain
                             ? fountain->mSprayColour
                             : uint32_t(object.s.mPlayerId);
    mRemembered[id] = seen;
}

void MapKnowledge::SweepCreatures() {
    std::erase_if(mCreatures, [this](const auto& entry) { return entry.second.pass != mPass; });
}

void MapKnowledge::FlashObject(int32_t id) {
    // An id found in neither table is ignored, so flashing something unseen gives nothing away.
    if (auto it = mCreatures.find(id); it != mCreatures.end()) {
        it->second.flash = kFlashMilliseconds;
        return;
    }
    if (auto it = mRemembered.find(id); it != mRemembered.end())
        it->second.flash = kFlashMilliseconds;
}

void MapKnowledge::GoToMapPoint(float x, float y, float z) {
    Spectre* viewpoint = mHost.GetLocalSpectre();
    if (!viewpoint)
        return;
    int32_t column = 0, row = 0;
    CellOf(x, y, column, row);
    if (IsRevealAll() || IsExplored(column, row)) {
        viewpoint->LookAtPoint(Vector3(x, y, z));
        return;
    }
    // The nearest explored cell's middle; the first found wins a tie.
    const int64_t offsetX = int64_t(int32_t(x)) - kRim - kCellSize / 2;
    // The offsets are measured from the middle of cell 0, 0, with y turned round to match the
    // rows, so taking off 1024 per column or row gives the distance to that cell's middle. 64 bits
    // are needed because the square of 50000 already exceeds 32.
    const int64_t offsetY = int64_t(mWorldSize) - int64_t(int32_t(y)) - kRim - kCellSize / 2;
    int64_t best = int64_t(mWorldSize) * int64_t(mWorldSize);
    int32_t bestColumn = -1, bestRow = -1;
    for (int32_t r = 0; r < mDown; ++r)
        for (int32_t c = 0; c < mAcross; ++c) {
            if (!IsExplored(c, r))
                continue;
            const int64_t dx = offsetX - int64_t(kCellSize) * c;
            const int64_t dy = offsetY - int64_t(kCellSize) * r;
            const int64_t distance = dx * dx + dy * dy;
            if (distance < best) {
                best = distance;
                bestColumn = c;
                bestRow = r;
            }
        }
    if (bestColumn < 0)
        return;
    // The camera may not look into the dark, but it goes as near the click as the explored
    // ground allows: the point of that cell nearest the click, seen facing the click. (From
    // the cell's middle every click into the same dark stretch would land on the same spot.)
    const float left = float(bestColumn) * kCellSize + kRim;
    // The low-y edge lies one row further down: in a world of 8192, row 0 spans 6144 to 7168.
    const float bottom = mWorldSize - (float(bestRow) + 1.0f) * kCellSize - kRim;
    const float inset = 1.0f;
    // The inset of one unit keeps the point off the edges, where CellOf would give a neighbour.
    // With column 2, spanning 3072 to 4096, a click at x 5000 becomes 4095.
    const Vector3 nearest(std::clamp(x, left + inset, left + kCellSize - inset),
                          std::clamp(y, bottom + inset, bottom + kCellSize - inset), z);
    Vector3 facing(x - nearest.x, y - nearest.y, 0.0f);
    if (facing.LengthSquared() > 0.0f) {
        // Turned towards the click at the pitch the player had.
        const Vector3 view = viewpoint->GetViewDirection();
        const float horizontal = std::sqrt(view.x * view.x + view.y * view.y);
        // Scaling the heading by the old horizontal length keeps the pitch: a view of (0.6, 0,
        // -0.8) turned towards +y becomes (0, 0.6, -0.8).
        facing = Normalized(facing) * horizontal + Vector3(0.0f, 0.0f, view.z);
        // A view straight up or down has no horizontal part, so the heading would vanish; a level
        // view towards the click is used.
        if (horizontal <= 0.0f)
            facing = Normalized(Vector3(x - nearest.x, y - nearest.y, 0.0f));
        viewpoint->SetPlacement(viewpoint->s.mPosition,
                                RotationBetween(viewpoint->mForwardAxis, Normalized(facing)));
    }
    viewpoint->LookAtPoint(nearest);
}

bool MapKnowledge::Save(SaveGameFile& file) const {
    // The layout is count, ids, grid width, grid height, then the raw cells, and Load must read it
    // in that order. After a failed write the && chain skips the rest and the result stays false.
    bool written = file.WriteI32(int32_t(mRemembered.size()));
    for (const auto& entry : mRemembered)
        written = written && file.WriteI32(entry.first);
    written = written && file.WriteI32(mAcross) && file.WriteI32(mDown);
    if (written && !mCells.empty())
        written = file.Write(mCells.data(), mCells.size());
    return written;
}

bool MapKnowledge::Load(SaveGameFile& file) {
    mRemembered.clear();
    mCreatures.clear();
    uint32_t count = 0;
    if (!file.ReadLength(count, kMaxSavedIds, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!file.ReadI32(id))
            return false;
        // The id has been read either way, so an object that no longer exists is skipped without
        // upsetting the position in the file.
        if (const GameThing* object = mHost.FindObject(id))
            Remember(id, *object);
    }
    int32_t across = 0, down = 0;
    if (!file.ReadI32(across) || !file.ReadI32(down))
        return false;
    if (across != mAcross || down != mDown) {
        file.Fail("the explored map is " + std::to_string(across) + " x " + std::to_string(down) +
                  " cells, this map has " + std::to_string(mAcross) + " x " +
                  std::to_string(mDown));
        return false;
    }
    // Reads into a separate buffer so that a short file leaves the present cells alone. The
    // remembered objects have been replaced by then, even if the load fails.
    std::vector<uint8_t> cells(mCells.size());
    if (!cells.empty() && !file.Read(cells.data(), cells.size()))
        return false;
    // Brings any nonzero byte to 1, the value MarkExplored writes.
    for (uint8_t& cell : cells)
        cell = cell ? 1 : 0;
    mCells = std::move(cells);
    mBigMapChanged = mMinimapChanged = 1;
    return true;
}
