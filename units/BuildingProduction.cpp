// A building's production: paying for the object in production, making it when it is paid for,
// sending the creature out or storing the rune, and the production state the owner's machine
// follows.

#include "units/Building.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "server/Order.h"
#include "server/PlayerRecord.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "units/HiveBld.h"
#include "world/BufferFields.h"
#include "world/Mover.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPlacementSpread = 100.0f;
constexpr float kMinWalkOut = 50.0f, kMaxWalkOut = 100.0f;
constexpr float kMaxWalkOutTurn = std::numbers::pi_v<float> / 4.0f;
constexpr int kRuneSpread = 59;
// ProductionStep refuses to complete at or below this factor: with a factor of 0 every cost would
// be 0, and the object would count as paid for on the first tick.
constexpr float kMinCostFactor = 0.0001f;
constexpr int kProgressSteps = 5; // the owner hears of each fifth of the way

ObjectDatabase* Objects() {
    return GetWorldGame().GetObjects();
}

// The time a template takes to produce and its costs.
float ProductionTime(const GameThing& prototype) {
    // A template that is no VObject has time 0 here and cost 0 in PrototypeCost, so nothing is
    // ever due for it.
    const auto* visible = dynamic_cast<const VObject*>(&prototype);
    return visible ? visible->GetFloatAttribute() : 0.0f;
}

float PrototypeCost(const GameThing& prototype, int kind) {
    const auto* visible = dynamic_cast<const VObject*>(&prototype);
    return visible ? visible->GetRequiredAnima(kind) : 0.0f;
}

// Turns the direction about the vertical axis by an angle in radians and drops its height; a flat
// direction keeps its length.
Vector3 Turned(const Vector3& direction, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector3(direction.x * c - direction.y * s, direction.x * s + direction.y * c, 0.0f);
}

} // namespace

// Sets the production up and takes no payment; ProductionStep collects that tick by tick. An index
// without a template returns false before anything is changed.
bool Building::StartProduction(int32_t templateIndex) {
    ObjectDatabase* objects = Objects();
    const GameThing* prototype = objects ? objects->GetTemplateAt(templateIndex) : nullptr;
    if (!prototype) {
        gDebugger << "Building " << s.mId << ": no template " << templateIndex << " to produce\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    mProductionIndex = templateIndex;
    mProductionPrototype = prototype;
    std::fill(std::begin(mPaid), std::end(mPaid), 0.0f);
    StartZots();
    // Runes, and everything a hive makes, cost their plain price.
    const bool plainPrice =
        (prototype->ObjectTypeBits & type_bits::kRune) || (ObjectTypeBits & type_bits::kHiveBld);
    // The factor is stored with the production, so that the price, the progress and the state
    // message all use the same value even if the player's rate changes meanwhile.
    mProductionCostFactor = plainPrice ? 1.0f : GetPlayerRateFactor(s.mPlayerId);
    if (mSounds[kProductionSound])
        GetWorldSound().PlayObjectSound(mSounds[kProductionSound], s.mId);
    SendProductionState();
    return true;
}

// Undoes what StartProduction set up. The state goes out last, so that the message carries index
// -1 and zero payments.
void Building::CancelProduction() {
    mProductionPrototype = nullptr;
    mProductionIndex = -1;
    std::fill(std::begin(mPaid), std::end(mPaid), 0.0f);
    StopZots();
    if (mSounds[kProductionSound])
        GetWorldSound().StopObjectSound(mSounds[kProductionSound], s.mId);
    SendProductionState();
}

// The share of the whole price paid so far, all kinds together: costs of 100, 50 and 0 at factor 1
// with 75 paid give 0.5. An idle building gives 0, and a production that costs nothing gives 1,
// which also avoids dividing by zero.
float Building::GetProductionProgress() const {
    if (!mProductionPrototype)
        return 0.0f;
    float total = 0.0f;
    for (int i = 0; i < kAnimaKinds; ++i)
        total += PrototypeCost(*mProductionPrototype, i);
    total *= mProductionCostFactor;
    return total > 0.0f ? SumOfKinds(mPaid) / total : 1.0f;
}

// Needs a production in progress, since the prototype is used without a check. Completion is
// tested against what was paid before this tick, so the object appears on a later tick than its
// last payment.
void Building::ProductionStep(float seconds) {
    const GameThing& prototype = *mProductionPrototype;
    const float factor = mProductionCostFactor;
    const float time = ProductionTime(prototype);
    float due[kAnimaKinds];
    bool paidFor = true;
    for (int i = 0; i < kAnimaKinds; ++i) {
        const float cost = PrototypeCost(prototype, i) * factor;
        // Clamped, because a payment above the cost must not turn into a negative amount due.
        const float rest = std::max(0.0f, cost - mPaid[i]);
        // Each kind at its own rate, so the time is the same for every mix of kinds.
        const float step = time > 0.0f ? cost / time * seconds : rest;
        // Never more than the rest, so the last payment stops at the cost. A cost of 100 over 20
        // seconds makes 2.5 due in a tick of half a second, but just 1 once 99 is paid.
        due[i] = std::max(0.0f, std::min(rest, step));
        paidFor = paidFor && rest < kPaidTolerance;
    }
    // Complete only once every kind is paid, however small a tick's payment is.
    if (paidFor && factor > kMinCostFactor) {
        CompleteProduction();
        return;
    }
    // Free production skips the spending but still adds to mPaid below, so it takes as long as
    // paid production. When the spending fails, the tick adds nothing for any kind and production
    // waits at its present progress.
    if (!mFreeProduction && !SpendPlayerAnima(s.mPlayerId, due[0], due[1], due[2]))
        return;
    // Truncation turns the progress into whole fifths: 0.39 gives 1 and 0.41 gives 2, so a state
    // message goes out when a fifth is crossed and not on every tick.
    const int before = int(float(kProgressSteps) * GetProductionProgress());
    for (int i = 0; i < kAnimaKinds; ++i)
        mPaid[i] += due[i];
    if (int(float(kProgressSteps) * GetProductionProgress()) != before)
        SendProductionState();
}

void Building::CompleteProduction() {
    StopZots();
    WorldSound& sound = GetWorldSound();
    if (mSounds[kProductionSound])
        sound.StopObjectSound(mSounds[kProductionSound], s.mId);
    PlaySound(kProductionDoneSound);
    // Kept in a local because the production state is cleared before the object is placed;
    // whatever the spawning sets off then finds the building idle.
    const GameThing* prototype = mProductionPrototype;
    mProductionPrototype = nullptr;
    mProductionIndex = -1;
    std::fill(std::begin(mPaid), std::end(mPaid), 0.0f);
    PlaceProducedObject(*prototype);
    GetWorldShell().OnTaskChanged(s.mId);
    const int32_t rule = GetTriggerId(kProductionTrigger);
    // A negative id means that no script rule waits for this building's production.
    if (rule >= 0)
        GetWorldGame().QueueScriptEvent(rule, s.mId, s.mPlayerId);
    if (mAI)
        mAI->OnUnitMessage(kControllerBuildComplete, 0, 0);
    SendProductionState();
}

// Creatures are put outside the building and sent walking. A hive treats anything else as a rune
// and tries to store it; other buildings leave the object at their own position.
void Building::PlaceProducedObject(const GameThing& prototype) {
    if (prototype.ObjectTypeBits & type_bits::kCreature) {
        // A hive sends them out ahead of it, other buildings to their side.
        Vector3 direction;
        if (ObjectTypeBits & type_bits::kHiveBld)
            direction = Vector3(std::cos(vs.mHeading), std::sin(vs.mHeading), 0.0f);
        else
            vs.mOrientation.Rotate(Vector3(0.0f, 1.0f, 0.0f), direction);
        // The rotated side vector of a tilted building can have a height part, which must not lift
        // the creature. If hardly any length is left, the x axis stands in, since a vector near
        // zero has no usable direction to normalize.
        direction.z = 0.0f;
        if (direction.LengthSquared() < 1e-6f)
            direction = Vector3(1.0f, 0.0f, 0.0f);
        direction = Normalized(direction);
        // The two collision radii keep the creature clear of the building, and the random part
        // varies the spot from one creature to the next.
        const float reach =
            GetCollisionRadius() + prototype.s.mCollisionRadius + kPlacementSpread * Random::Unit();
        const Vector3 at = s.mPosition + direction * reach;
        if (GameThing* creature = SpawnObjectForArmy(s.mPlayerId, &prototype, &at, true))
            PlaceProducedCreature(*creature, direction);
        return;
    }
    if (auto* hive = dynamic_cast<HiveBld*>(this)) {
        const Vector3 at = s.mPosition;
        GameThing* rune = SpawnObjectForArmy(s.mPlayerId, &prototype, &at, false);
        // The rune was spawned at the hive's position and is announced once its place is settled:
        // either in a slot here, or after it has been moved beside the hive below.
        if (rune && hive->AddRune(rune)) {
            GetWorldGame().BroadcastObjectCreated(*rune);
            hive->SendRuneSlots();
            return;
        }
        if (rune) {
            const float radius = GetCollisionRadius();
            // The difference of two draws scatters to both sides of the radius, by at most
            // kRuneSpread: with a radius of 150, the x and y offsets each lie between 91 and 209.
            rune->SetPosition(s.mPosition + Vector3(radius + float(Random::Range(0, kRuneSpread) -
                                                                   Random::Range(0, kRuneSpread)),
                                                    radius + float(Random::Range(0, kRuneSpread) -
                                                                   Random::Range(0, kRuneSpread)),
                                                    0.0f));
            GetWorldGame().BroadcastObjectCreated(*rune);
        }
        return;
    }
    const Vector3 at = s.mPosition;
    SpawnObjectForArmy(s.mPlayerId, &prototype, &at, true);
}

// Faces the creature away from the building at full speed, then gives it orders that continue the
// motion.
void Building::PlaceProducedCreature(GameThing& creature, const Vector3& direction) {
    if (auto* visible = dynamic_cast<VObject*>(&creature)) {
        visible->SetHeading(std::atan2(direction.y, direction.x));
        visible->SetSpookyTime(kProducedSpookySeconds);
    }
    if (auto* mover = dynamic_cast<Mover*>(&creature))
        mover->SetVelocity(direction * mover->GetMaxSpeed());
    // Player 0's creatures get the heading and the velocity but no orders.
    if (creature.s.mPlayerId == 0)
        return;
    const uint32_t id = uint32_t(creature.s.mId);
    Order first;
    first.mKind = 9; // move
    // The first order points to where the creature already stands; the walk itself is the second
    // order, queued behind it.
    first.mPoint = creature.s.mPosition;
    SetUnitOrder(creature.s.mPlayerId, &id, 1, &first);
    Order second = first;
    // Between 50 and 100 units on, turned by up to 45 degrees to one side. For direction (1, 0), a
    // full turn and a distance of 80, the point lies about (56.6, 56.6) from the creature.
    second.mPoint = creature.s.mPosition + Turned(direction, Random::Range(0.0f, kMaxWalkOutTurn)) *
                                               Random::Range(kMinWalkOut, kMaxWalkOut);
    QueueUnitOrder(creature.s.mPlayerId, &id, 1, &second);
}

// Writes the type, the id, the index, the three payments and the factor: 1 + 4 + 2 + 12 + 4 = 23
// bytes. ApplyProductionStateMessage reads the first two and SetProductionState the rest, so the
// order must change in all three together.
std::unique_ptr<Buffer> Building::MakeProductionStateMessage() const {
    auto message = std::make_unique<Buffer>(uint16_t(kProductionStateSize));
    message->WriteU8(kProductionStateMessage);
    message->WriteU32(uint32_t(s.mId));
    // -1 when idle; template 0 is a template like any other.
    message->WriteI16(int16_t(std::clamp(mProductionIndex, -1, 32767)));
    for (float paid : mPaid)
        message->WriteF32(paid);
    message->WriteF32(mProductionCostFactor);
    return message;
}

// Goes from the server of a networked game to the owner alone, and not when the owner plays on the
// server's own machine. Owners without a live connection are passed over.
void Building::SendProductionState() const {
    WorldServerFront& front = GetServerFront();
    if (!front.IsNetworked() || !front.IsServer() || s.mPlayerId == front.GetLocalPlayer())
        return;
    auto* host = dynamic_cast<RealServer*>(GetServer());
    const PlayerRecord* record = host ? host->GetRecord(s.mPlayerId) : nullptr;
    if (!record || record->mConnectionId <= 0 || record->mOpenSlot)
        return;
    host->GetEnvironment().SendToConnection(record->mConnectionId, MakeProductionStateMessage());
}

// Expects the cursor just behind the building's id. Everything is read into locals first, so a
// short message or an unknown template leaves the building as it was.
bool Building::SetProductionState(Buffer& message) {
    int16_t index = -1;
    float paid[kAnimaKinds], factor = 0.0f;
    // The index takes 2 bytes, the three payments 12 and the factor 4.
    if (!CheckRecordRoom(message, 2 + 12 + 4, "Production state", s.mId))
        return false;
    message.ReadI16(index);
    for (float& value : paid)
        message.ReadF32(value);
    message.ReadF32(factor);
    ObjectDatabase* objects = Objects();
    const GameThing* prototype = objects ? objects->GetTemplateAt(index) : nullptr;
    if (index >= 0 && !prototype) {
        gDebugger << "Production state: building " << s.mId << " has no template " << index << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    WorldSound& sound = GetWorldSound();
    if (mSounds[kProductionSound]) {
        if (index < 0)
            sound.StopObjectSound(mSounds[kProductionSound], s.mId);
        else
            sound.PlayObjectSound(mSounds[kProductionSound], s.mId);
    }
    mProductionIndex = index < 0 ? -1 : index;
    mProductionPrototype = prototype;
    std::copy(std::begin(paid), std::end(paid), std::begin(mPaid));
    mProductionCostFactor = factor;
    return true;
}

// Reads the header, finds the building and hands it the rest of the message. The five bytes asked
// for are the type and the id.
bool ApplyProductionStateMessage(Buffer& message) {
    uint8_t type = 0;
    uint32_t id = 0;
    if (!message.GetCursor() || message.GetRemaining() < 5 || !message.ReadU8(type) ||
        type != Building::kProductionStateMessage || !message.ReadU32(id)) {
        gDebugger << "Production state: bad message\n" << std::flush;
        gDebugger.Flush();
        return false;
    }
    ObjectDatabase* objects = Objects();
    // A null pointer casts to null, so an absent database, an unknown id and an object that is no
    // building all end in the same error below.
    auto* building = dynamic_cast<Building*>(objects ? objects->Find(int32_t(id)) : nullptr);
    if (!building) {
        gDebugger << "Production state: no building " << id << '\n' << std::flush;
        gDebugger.Flush();
        return false;
    }
    return building->SetProductionState(message);
}
