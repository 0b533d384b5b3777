/*
 * Carries out the use of a rune, from the player's request to the change in the world. UseRune
 * sends a client's request to the host, where ApplyRuneUseOnHost applies the action and then
 * broadcasts it, and ApplyRuneEffect does the work on either side. It resolves the ids, checks the
 * target against kTargetBits, spends the charges and only then lets Apply choose the effect by
 * kind. The action itself carries shared state: the host writes its random draw into it, so
 * applying must come before sending.
 */
#include "ai/RuneEffects.h"

#include "ai/EventMsg.h"
#include "ai/UnitAI.h"
#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "foundation/String.h"
#include "server/NetworkGame.h"
#include "server/ServerFront.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/Explosions.h"
#include "world/Fountain.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>

using namespace rune_effect;

namespace {

constexpr float kAttackRateGain = 1.25f;
constexpr float kBattleResistance = 0.75f, kGrowthResistance = 0.85f;
// Multiplies scale, speed and melee damage, so uses compound: two of them take a current speed of
// 100 to 121.
constexpr float kGrowth = 1.1f;
constexpr int kLevelDrop = -2, kLevelLeap = 10;
constexpr float kBlastSize = 1.5f;

// The type bits the target of each kind needs; 0 for the kinds used on a place.
constexpr uint32_t kTargetBits[kKinds] = {
    type_bits::kCreature,
    type_bits::kVObject,
    type_bits::kCreature,
    type_bits::kCreature,
    type_bits::kCreature,
    type_bits::kCreature,
    type_bits::kCreature,
    type_bits::kVObject,
    type_bits::kCreature,
    type_bits::kMover,
    type_bits::kVObject,
    type_bits::kCreature,
    type_bits::kCreature,
    type_bits::kCreature,
    type_bits::kCreature,
    0,
    0,
    0,
};

// Each family of three kinds shares its sounds, one per kind.
constexpr const char* kSounds[kKinds] = {
    "runebattle1.wav",    "runebattle2.wav",    "runebattle3.wav",    "runetransform1.wav",
    "runetransform2.wav", "runetransform3.wav", "runewill1.wav",      "runewill2.wav",
    "runewill3.wav",      "runetransport1.wav", "runetransport2.wav", "runetransport3.wav",
    "runemayhem1.wav",    "runemayhem2.wav",    "runemayhem3.wav",    "runeprosper1.wav",
    "runeprosper2.wav",   "runeprosper2.wav",
};

// An id of 0 from RegisterSound means there is nothing to play, and the effect goes on silently.
void PlayAt(const char* name, const Vector3& at) {
    WorldSound& sound = GetWorldSound();
    if (const uint16_t id = sound.RegisterSound(name))
        sound.PlaySoundAt(id, at);
}

Creature* AsCreature(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kCreature)
               ? static_cast<Creature*>(object)
               : nullptr;
}

// A walk, a flight or a stand taken over by the effect, given on the host alone.
void OrderEffect(GameThing& target, int32_t kind, const gamemsg::RuneAction& action) {
    // Targets without a controller cannot take an order and are left as they are.
    UnitAI* ai = UnitAI::ControllerOf(target);
    if (!ai)
        return;
    auto order = std::make_unique<Order>();
    order->mKind = kind;
    order->mPoint = action.position;
    // Passes on the action's target id, which is the very unit that receives the order.
    order->mTargetId = int32_t(action.target);
    ai->SetOrder(std::move(order));
}

// The target must be a Mover, as the cast is unchecked: kind 9 demands that bit, and Grow passes a
// creature. A top speed of 300 becomes 330, while 580 would give 638 and is held at 600.
void Quicken(GameThing& target) {
    auto& mover = static_cast<Mover&>(target);
    mover.ms.mMaxSpeed = std::min(mover.GetMaxSpeed() * kGrowth, kTopSpeed);
    mover.ms.mCurSpeed *= kGrowth;
}

// Combines several gains in one use. Damage is cut to whole numbers, so 20 becomes 22 but 15
// becomes 16, not 16.5.
void Grow(Creature& creature) {
    creature.ScaleResistances(kGrowthResistance);
    creature.SetScale(creature.vs.mScale * kGrowth);
    Quicken(creature);
    for (int i = 0; i < 2; ++i) {
        creature.p.mMeleeMinDamage[i] = int32_t(float(creature.p.mMeleeMinDamage[i]) * kGrowth);
        creature.p.mMeleeMaxDamage[i] = int32_t(float(creature.p.mMeleeMaxDamage[i]) * kGrowth);
    }
}

// Purely for show: without the template there is no blast, and the caller carries on.
void Blast(ObjectDatabase& objects, const Vector3& at) {
    const GameThing* found = objects.FindTemplate(String("Explosion1"));
    if (!found)
        return;
    GameThing* blast = objects.CreateFromTemplate(found, at);
    if (auto* explosion = dynamic_cast<Explosion1*>(blast))
        explosion->SetupYellowBlastAnim(kBlastSize);
}

void Teleport(ObjectDatabase& objects, GameThing& target, const Vector3& to) {
    PlayAt("teleport.wav", to);
    // The first blast marks the place being left, so it must come before SetPosition overwrites
    // that position.
    Blast(objects, target.s.mPosition);
    Blast(objects, to);
    target.SetPosition(to);
    PlayAt("runetransport3.wav", to);
    // Controllers are told on the host alone, so that a unit's tasks learn that it now stands
    // somewhere else.
    if (GetServerFront().IsServer())
        if (UnitAI* ai = UnitAI::ControllerOf(target))
            ai->HandleEvent(WhereTheHellAmI(to));
    // The target has jumped, so the grid is rebuilt after the move, once the new position is in
    // place.
    objects.RebuildCellGrid();
}

// Needs a spawn point that is not taken. If the search finds none, or the id leads to no
// SpawnPoint, the rune's use brings no fountain.
void SpawnFountain(ObjectDatabase& objects, const char* className, int32_t player) {
    int32_t id = 0;
    SpawnPoint* point = nullptr;
    if (objects.FindSpawnPoint(id, player))
        point = dynamic_cast<SpawnPoint*>(objects.Find(id));
    if (!point || point->mTaken) {
        LogLine("couldn't find a free spawn point, forget it.");
        return;
    }
    // Marks the point so that a later fountain does not land on the same place.
    point->mTaken = 1;
    GameThing* fountain = SpawnForArmy(0, String(className), &point->s.mPosition, true);
    if (!fountain)
        return;
    // The fountain remembers its point by id, not by pointer.
    if (auto* spring = dynamic_cast<Fountain*>(fountain))
        spring->mSpawnPointId = id;
    PlayAt("runeprosper2.wav", fountain->s.mPosition);
}

// The plant belongs to the rune's player and stands at the place named in the action. The type bit
// is tested before the dynamic_cast, so anything but a building gets no free production.
void SpawnPlant(const Rune& rune, const gamemsg::RuneAction& action) {
    GameThing* plant = SpawnForArmy(rune.s.mPlayerId, String("AnimaPlant"), &action.position, true);
    if (plant && (plant->ObjectTypeBits & type_bits::kBuilding))
        if (auto* building = dynamic_cast<Building*>(plant))
            building->SetFreeProduction();
}

// The level change of kind 4: drawn on the host, taken from the action elsewhere.
int RandomLevels(gamemsg::RuneAction& action, bool host) {
    if (host) {
        // A draw of 7 gives 7 % 3 + 1 = 2 levels. It is stored in x because this kind has a
        // creature as its target and needs no place.
        const int levels = Random::Next() % 3 + 1;
        action.position.x = float(levels);
        return levels;
    }
    const float carried = action.position.x;
    // The value came with the message, so it is forced into 1 to 3: 2.0 gives 2, 0.0 gives 1, and
    // NaN or infinity gives 1 without reaching the cast.
    return std::isfinite(carried) ? std::clamp(int(carried), 1, 3) : 1;
}

// Applies the kind's effect, its sound and its dose; false where a client stops short of
// refreshing the interface.
bool Apply(ObjectDatabase& objects, gamemsg::RuneAction& action, GameThing* target, Rune& rune) {
    // Relies on the caller's check of the type bits: kinds that need a creature use the pointer
    // without a test. Kinds that accept other objects leave it null for those, and so tie the dose
    // to it.
    const bool host = GetServerFront().IsServer();
    const uint32_t kind = action.kind;
    Creature* creature = AsCreature(target);
    bool dose = false, sound = true;
    switch (kind) {
    case 0:
        creature->ScaleAttackRates(kAttackRateGain);
        dose = true;
        break;
    case 1:
        static_cast<VObject*>(target)->ScaleResistances(kBattleResistance);
        dose = creature != nullptr;
        break;
    case 2:
        Grow(*creature);
        dose = true;
        break;
    case 3:
        // A creature at level 1 has nothing to lose, so neither the change nor the sound happens.
        sound = creature->p.mLevel > 1;
        if (sound)
            creature->ChangeLevel(kLevelDrop);
        break;
    case 4:
        creature->ChangeLevel(RandomLevels(action, host));
        dose = true;
        break;
    case 5:
        creature->ChangeLevel(kLevelLeap);
        dose = true;
        break;
    case 6:
    // Behaviour is driven by orders, which clients do not give; they do nothing for these two
    // kinds but play the sound.
    case 8:
        if (host)
            OrderEffect(*target, kind == 6 ? order_kind::kDistracted : order_kind::kTraitor,
                        action);
        break;
    case 7:
        // The immobile time is set on every machine and for any VObject, while the Frozen task is
        // ordered on the host and for creatures only.
        static_cast<VObject*>(target)->SetImmobileTime(kImmobileSeconds);
        if (host && creature)
            OrderEffect(*target, order_kind::kFrozen, action);
        break;
    case 9:
        Quicken(*target);
        dose = creature != nullptr;
        break;
    case 10:
        static_cast<VObject*>(target)->SetCloakTime(kCloakSeconds);
        break;
    case 11:
        Teleport(objects, *target, action.position);
        // Teleport has already played its own sounds, so the shared one is held back.
        sound = false;
        break;
    case 12:
        creature->StartTerrifying(kTerrifySeconds);
        break;
    case 13:
        creature->StartSelfDestruct();
        break;
    case 14:
        creature->StartPulseDamage();
        break;
    case 15:
        // There may be no target here, so the sound comes from the rune. It is played on clients
        // too, though only the host creates the plant.
        PlayAt(kSounds[kind], rune.s.mPosition);
        sound = false;
        if (host)
            SpawnPlant(rune, action);
        break;
    default: // 16, 17
        sound = false;
        if (host)
            SpawnFountain(objects, kind == 16 ? "GreenFountain" : "BlueFountain",
                          int32_t(action.player));
        break;
    }
    if (sound && target)
        PlayAt(kSounds[kind], target->s.mPosition);
    if (dose && creature)
        creature->AddRuneDose(1);
    // A host always refreshes. A client does so for kind 7, say, but not for 6, 8 or 15 and above,
    // where the real work was left to the host.
    return host || (kind != 6 && kind != 8 && kind < 15);
}

} // namespace

void ApplyRuneEffect(gamemsg::RuneAction* action) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!action || !objects)
        return;
    // Id 0 stands for no target, which is normal for the kinds used on a place.
    GameThing* target = action->target ? objects->Find(int32_t(action->target)) : nullptr;
    GameThing* found = action->rune ? objects->Find(int32_t(action->rune)) : nullptr;
    auto* rune =
        found && (found->ObjectTypeBits & type_bits::kRune) ? dynamic_cast<Rune*>(found) : nullptr;
    if (!rune) {
        LogLine("Rune not found. This is valid, but unusual. Be warned!!!! ");
        return;
    }
    bool refresh = true;
    if (action->kind < kKinds) {
        const uint32_t needed = kTargetBits[action->kind];
        // Returns before any charge is spent, so a target that has vanished or does not fit costs
        // nothing.
        if (needed && (!target || !(target->ObjectTypeBits & needed)))
            return;
        // Kind 5 costs 5 % 3 + 1 = 3 charges. If they cannot be spent, the effect is skipped but
        // the target's display is still refreshed.
        if (rune->UseStoreCharges(ChargesOf(action->kind)))
            refresh = Apply(*objects, *action, target, *rune);
    }
    if (refresh && target)
        GetWorldShell().OnTaskChanged(target->s.mId);
}

// Takes the action by value, because ApplyRuneEffect may write the drawn levels into it. The same
// copy is then sent, so clients repeat the host's draw.
void ApplyRuneUseOnHost(gamemsg::RuneAction action) {
    ApplyRuneEffect(&action);
    if (!IsNetworked())
        return;
    if (auto message = gamemsg::Build(gamemsg::Rune{gamemsg::kRuneEffect, action}))
        Broadcast(std::move(message));
}

void UseRune(const gamemsg::RuneAction& action) {
    if (IsServer()) {
        ApplyRuneUseOnHost(action);
        return;
    }
    // A client changes nothing yet; its world follows when the host sends the action back. Without
    // a proxy the request is dropped.
    if (FakeServer* proxy = GetClientProxy())
        proxy->UseRune(action);
}
