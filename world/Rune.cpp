/*
 * Moves a rune with whatever holds it and keeps its collision, height and owner in step with that.
 * SetCarrier and SetStore go through TakeHolder, which records one holder id; each tick looks that
 * id up again, so a holder that has vanished is noticed and the rune falls free. With a store, the
 * rune reads the store's slots to find its own place on the circle. The holder ids also travel in
 * the state record, so the other side can follow the same holder by itself.
 */
#include "world/Rune.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/RuneStore.h"
#include "world/SceneryParts.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <numbers>

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Writing and reading share this one order, so a field added here changes both. The nine four-byte
// fields make the 36 bytes of kStateRecordSize, which must change with them. The orbit angle is
// not among them.
template <typename Visit>
void VisitStateRecord(Rune& rune, Visit&& visit) {
    visit(rune.mType);
    visit(rune.mCharges);
    for (float& anima : rune.mRuneAnima)
        visit(anima);
    visit(rune.mStoreId);
    visit(rune.mCarrierId);
    visit(rune.mRuneDelay);
    visit(rune.mRuneFactor);
}

// Wraps from above only: 7.0 becomes about 0.717, while a negative angle comes back unchanged.
float WrapAngle(float radians) {
    return radians >= kTwoPi ? std::fmod(radians, kTwoPi) : radians;
}

} // namespace

// RuneStore is not a base of GameThing, so only the object's runtime type can tell whether it has
// this interface. A static cast between the two would not compile.
RuneStore* AsRuneStore(GameThing* object) {
    return dynamic_cast<RuneStore*>(object);
}

Rune::Rune() {
    ObjectTypeBits |= type_bits::kRune;
}

Rune::Rune(const Rune& other) : Scenery(other), mType(other.mType), mCharges(other.mCharges) {
    ObjectTypeBits |= type_bits::kRune;
}

float Rune::GetRequiredAnima(int index) const {
    return index >= 0 && index < 3 ? mRuneAnima[index] : 0.0f;
}

// The rune's own part is handled before the base's, so in a state buffer its fields precede those
// of Scenery. MsgRead is the exception: there the base part leads, and the case returns at once so
// that it is not read again.
int Rune::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1))
            VisitStateRecord(*this, [buffer](auto& field) { WriteField(*buffer, field); });
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            // Checking the room for the whole record first means a short buffer changes no field
            // of the rune.
            if (!CheckRecordRoom(*buffer, kStateRecordSize, "Rune state", s.mId))
                return 0;
            VisitStateRecord(*this, [buffer](auto& field) { ReadField(*buffer, field); });
        }
        break;
    case MsgTick:
    case MsgClientTick:
        if (arg1) {
            const float seconds = *reinterpret_cast<const float*>(arg1);
            FollowHolder(seconds);
            Spin(seconds);
        }
        break;
    case MsgRead:
        if (!arg1)
            return 0;
        return Scenery::HandleMessage(id, arg1, arg2) &&
                       ReadRunePart(*reinterpret_cast<std::istream*>(arg1))
                   ? 1
                   : 0;
    case MsgInitVisualsOnCreate:
        mRuneDelay = 0.0f;
        break;
    case MsgDump:
        if (arg1) {
            Debugger& log = *reinterpret_cast<Debugger*>(arg1);
            log << "s.mType : " << mType << '\n' << std::flush;
            log.Flush();
        }
        break;
    case MsgRemoved:
        Removed();
        break;
    default:
        break;
    }
    return Scenery::HandleMessage(id, arg1, arg2);
}

// holderId refers to mCarrierId or mStoreId, so both must be cleared before it is assigned.
// CollideWhenFree reads the two ids and therefore comes after the assignment.
bool Rune::TakeHolder(GameThing* holder, uint32_t& holderId) {
    mCarrierId = 0;
    mStoreId = 0;
    if (!holder) {
        SetPlayerId(0);
        CollideWhenFree();
        return false;
    }
    holderId = uint32_t(holder->s.mId);
    SetPlayerId(holder->s.mPlayerId);
    CollideWhenFree();
    return true;
}

// A rune lying free is a thing in the world that the player can point at; a held one only
// follows its holder, which must not bump into it. A rune without a collision shape never
// collides.
void Rune::CollideWhenFree() {
    constexpr int32_t kShapes =
        collision_bits::kSphere | collision_bits::kCylinder | collision_bits::kBox;
    // Kept to find a real change below: this runs on each tick through FollowHolder, and the
    // database should hear only when the collidable bit flips.
    const int32_t before = s.mCollisionType;
    if (mCarrierId || mStoreId)
        s.mCollisionType &= ~collision_bits::kCollidable;
    else if (s.mCollisionType & kShapes)
        s.mCollisionType |= collision_bits::kCollidable;
    NoteCollidabilityChanged();
    // A rune lying free is a footprint of the walks' routes; a held one is not.
    if ((before ^ s.mCollisionType) & collision_bits::kCollidable)
        ObjectDatabase::NoteStandingChanged(*this);
}

void Rune::SetCarrier(GameThing* carrier) {
    // Only the height is set here; the position follows at the next tick.
    if (TakeHolder(carrier, mCarrierId))
        vs.mHeightOffset = carrier->GetCenterHeight() + kCarryHeight;
}

// TakeHolder runs even for an object that is no RuneStore, so the id and player are taken over;
// the next tick then finds no slots and clears the id.
void Rune::SetStore(GameThing* store) {
    const RuneStore* slots = AsRuneStore(store);
    if (!TakeHolder(store, mStoreId) || !slots)
        return;
    // Joins the runes already circling the store at their angle, so all stay evenly spaced.
    for (int slot = 0; slot < RuneStore::kRuneSlots; ++slot) {
        const GameThing* other = FindWorldObject(slots->GetRuneSlot(slot));
        if (other && other != this && (other->ObjectTypeBits & type_bits::kRune)) {
            mOrbitAngle = static_cast<const Rune*>(other)->mOrbitAngle;
            return;
        }
    }
}

bool Rune::UseStoreCharges(int32_t charges) {
    RuneStore* store = mStoreId ? AsRuneStore(FindWorldObject(mStoreId)) : nullptr;
    return store && store->UseRuneCharges(mType, charges);
}

void Rune::FollowHolder(float seconds) {
    MoveWithHolder(seconds);
    CollideWhenFree(); // a holder that is gone leaves the rune free
    // The height offset is what lifts the rune: above its carrier, atop its store, sinking
    // toward the ground when free.
    PlaceOnGround();
}

// The carrier is looked at before the store. When the looked-up holder no longer exists its id is
// cleared, and the rune starts sinking in the same tick.
void Rune::MoveWithHolder(float seconds) {
    if (mCarrierId) {
        if (const GameThing* carrier = FindWorldObject(mCarrierId)) {
            SetPosition(carrier->s.mPosition);
            return;
        }
        mCarrierId = 0;
    }
    if (mStoreId) {
        if (GameThing* store = FindWorldObject(mStoreId)) {
            if (store->ObjectTypeBits & type_bits::kVObject)
                vs.mHeightOffset = static_cast<const VObject*>(store)->mBounds.max.z;
            const RuneStore* slots = AsRuneStore(store);
            // A store that still exists but no longer lists this rune in a slot has let it go. The
            // rune stays where it is for this tick and sinks from the next one on.
            if (!slots || !OrbitStore(*store, *slots, seconds))
                mStoreId = 0;
            return;
        }
        mStoreId = 0;
    }
    // A rune freed at offset 30 is at 20 after half a second and stops at kRestingHeight, 5, after
    // 1.25 s. An offset already below that is not raised.
    if (vs.mHeightOffset > kRestingHeight)
        vs.mHeightOffset = std::max(kRestingHeight, vs.mHeightOffset - kSinkSpeed * seconds);
}

bool Rune::OrbitStore(const GameThing& store, const RuneStore& slots, float seconds) {
    int count = 0, place = -1;
    for (int slot = 0; slot < RuneStore::kRuneSlots; ++slot) {
        const uint32_t id = slots.GetRuneSlot(slot);
        if (id == 0)
            continue;
        ++count;
        if (id == uint32_t(s.mId))
            place = slot;
    }
    if (place < 0)
        return false;
    // A lone rune sits at the store's centre and its angle stands still until a second one
    // arrives.
    if (count == 1) {
        SetPosition(store.s.mPosition);
        return true;
    }
    // Two runes in slots 0 and 2 sit as if in 0 and 1: opposite each other.
    if (count == 2 && place == 2 && slots.GetRuneSlot(1) == 0)
        place = 1;
    // The orbit turns one radian a second, about 6.3 s for a circle. Each rune advances its own
    // angle, so even spacing depends on all of them having started equal, as SetStore arranges.
    mOrbitAngle = WrapAngle(mOrbitAngle + seconds);
    // Three runes stand at 0, a third and two thirds of a turn. Two in slots 1 and 2 need no
    // shift: half a turn and a whole turn are also opposite.
    const float angle = float(place) * kTwoPi / float(count) + mOrbitAngle;
    const Vector3& centre = store.s.mPosition;
    SetPosition(Vector3(centre.x + kOrbitRadius * std::sin(angle),
                        centre.y + kOrbitRadius * std::cos(angle), centre.z));
    return true;
}

void Rune::Spin(float seconds) {
    float heading = vs.mHeading + seconds;
    // A single subtraction is enough while one step is shorter than a full turn, about 6.3 s.
    if (heading >= kTwoPi)
        heading -= kTwoPi;
    SetHeading(heading);
}

// The && chain fixes the reading order and stops at the first field that fails.
int Rune::ReadRunePart(std::istream& file) {
    // The file gives the second kind's anima before the first's.
    return ReadU32(file, mType) && ReadU32(file, mCharges) && ReadRecordF32(file, mRuneAnima[1]) &&
                   ReadRecordF32(file, mRuneAnima[0]) && ReadRecordF32(file, mRuneAnima[2]) &&
                   ReadRecordF32(file, mRuneFactor)
               ? 1
               : 0;
}

// Has the store clear its slot, so that it does not go on listing an object that is gone. The
// shell is told only when the rune belonged to the local player.
void Rune::Removed() {
    if (mStoreId) {
        if (RuneStore* store = AsRuneStore(FindWorldObject(mStoreId)))
            store->RemoveRune(*this);
        mStoreId = 0;
    }
    mCarrierId = 0;
    if (s.mPlayerId == GetServerFront().GetLocalPlayer())
        GetWorldShell().OnRunesChanged();
}
