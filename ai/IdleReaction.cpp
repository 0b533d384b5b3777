/*
 * Lets an idle creature act on its controller's contacts. ReactWhileIdle takes the nearest hostile
 * target, weighs the fight through WantsToFight and FleeThreshold, and queues either an attack or
 * a flight; only without such an enemy can it cheer. WinOverNeutrals works apart from this: it
 * changes the owner of neutral creatures in contact and announces each through FillChatText.
 */
#include "ai/IdleReaction.h"

#include "ai/AttackObject.h"
#include "ai/CombatOdds.h"
#include "ai/ContactInfo.h"
#include "ai/MoveToPosition.h"
#include "ai/UnitAI.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

namespace {

constexpr int32_t kAnimCheer = 9;
constexpr int32_t kNeutral = 0;
constexpr int32_t kFirstPlayer = 1;
constexpr uint32_t kMayCommand = 8;
constexpr uint32_t kAlliedBit = 2;

void Attack(UnitAI& controller, int32_t unitId, int32_t enemyId) {
    controller.QueueTask(std::make_unique<AttackObject>(unitId, enemyId, true));
}

bool WantsToFight(Creature& unit, GameThing& enemy) {
    // The odds are only worked out between creatures; anything else is attacked outright.
    if (!(enemy.ObjectTypeBits & type_bits::kCreature))
        return true;
    const bool melee = unit.p.mMeleeMaxDamage[0] != 0 || unit.p.mMeleeMaxDamage[1] != 0;
    // The projectile is looked up only when neither melee damage is set. With neither kind of
    // attack there are no odds to compare, and the answer is true.
    if (!melee && !unit.LoadProjectilePrototype())
        return true;
    const FightOdds odds = CombatOdds(unit, enemy);
    const float threshold = FleeThreshold(unit);
    // One kind of attack with good enough odds is sufficient.
    return odds.missile > threshold || odds.melee > threshold;
}

} // namespace

float FleeThreshold(const Creature& unit) {
    const int32_t total = unit.vs.mTotalHitPoints;
    // Any lost hit point counts as hurt: 99 of 100 gives 0, 100 of 100 gives 1. Testing the total
    // first avoids a division by zero.
    const float unhurt = total <= 0 || unit.vs.mCurHitPoints / total == 1 ? 1.0f : 0.0f;
    const float a = unit.sv.mFleeParamA, b = unit.sv.mFleeParamB;
    // With a 0.4 and b 0.8, an unhurt creature needs odds above (1 - 0.4) / 2 = 0.3, a hurt one
    // above (1 - (0.4 - 0.2)) / 2 = 0.4.
    return (1.0f - (a - (1.0f - unhurt) * (1.0f - b))) * 0.5f;
}

bool ReactWhileIdle(UnitAI& controller, GameThing& unit, uint8_t& infidel) {
    if (!(unit.ObjectTypeBits & type_bits::kCreature))
        return false;
    auto& creature = static_cast<Creature&>(unit);
    const ContactInfo& contacts = controller.GetContacts();
    if (contacts.Has(ContactInfo::kHostileTargetsFlag)) {
        const int32_t enemyId = contacts.NearestHostileTarget(unit.s.mPosition);
        // The contact's id may no longer lead to an object; the creature then goes on to the cheer
        // below.
        if (GameThing* enemy = FindUnitObject(enemyId)) {
            if (WantsToFight(creature, *enemy)) {
                Attack(controller, unit.s.mId, enemyId);
            } else {
                controller.DropEverything();
                // As far beyond the unit as the enemy stands before it: unit at 10 and enemy at 4
                // give 16.
                const Vector3 away = unit.s.mPosition * 2.0f - enemy->s.mPosition;
                controller.QueueTask(std::make_unique<MoveToPosition>(unit.s.mId, away, true));
            }
            return true;
        }
    }
    // The flag stays set while the animation cannot be interrupted, so the cheer waits for a later
    // call.
    if (infidel && creature.mAnimInterruptible) {
        infidel = 0;
        if (const uint16_t cheer = creature.mSounds[Creature::kVictorySound])
            GetWorldSound().PlaySoundAt(cheer, unit.s.mPosition);
        creature.SetAnimation(kAnimCheer, true, false);
    }
    return false;
}

std::string FillChatText(const std::string& text, const std::string& name, int32_t number) {
    std::string out;
    bool nameDone = false, numberDone = false;
    // A single pass over the template, so a "%d" inside the name is not replaced. "%s joins %d,
    // %s" with "Imp" and 2 gives "Imp joins 2, %s".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's' && !nameDone) {
                out += name, nameDone = true, ++i;
                continue;
            }
            if (text[i + 1] == 'd' && !numberDone) {
                out += std::to_string(number), numberDone = true, ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void WinOverNeutrals(const ContactInfo& contacts, GameThing& unit) {
    const int32_t player = unit.s.mPlayerId;
    // A player at peace with the neutrals leaves their creatures be.
    if (player == kNeutral || GetWorldGame().AreAllied(player, kNeutral, kAlliedBit))
        return;
    const bool networked = GetServerFront().IsNetworked();
    // Outside a network game only player 1, and players whose alliance with player 1 has the
    // kMayCommand bit, win creatures over.
    if (!networked && player != kFirstPlayer &&
        !GetWorldGame().AreAllied(kFirstPlayer, player, kMayCommand))
        return;
    const std::vector<int32_t> creatures = contacts.Creatures(); // owners change below
    for (int32_t id : creatures) {
        GameThing* found = FindUnitObject(id);
        // Ownership is read at this moment, so an id listed twice is won and announced once.
        if (!found || found->s.mPlayerId != kNeutral)
            continue;
        ChangeUnitOwner(*found, player);
        const auto& creature = static_cast<const VObject&>(*found);
        // The name's key is the creature's display name, or its template's name without one.
        const String& key =
            IsEmptyName(creature.GetDisplayName()) ? creature.mName : creature.GetDisplayName();
        const std::string name = GetGameText(key.GetText());
        if (networked)
            PostChatLine(FillChatText(GetGameText("Seduction"), name, player));
        else
            PostChatLine(FillChatText(GetGameText("VektsAWeenie"), name, player));
    }
}
