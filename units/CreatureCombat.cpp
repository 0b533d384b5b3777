// A creature's fighting: starting and landing melee blows and missiles, its reaction to damage,
// its death with blood, gibs or an acid blast, and the events these hand to its controller.

#include "units/CombatEffects.h"
#include "units/Creature.h"
#include "units/EffectRecipes.h"
#include "units/Projectile.h"
#include "units/UnitActions.h"

#include "foundation/Random.h"
#include "world/ObjectClassInfo.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
constexpr float kReachFactor = 1.25f;   // of the attacker's own collision radius
constexpr float kChargeSpeed = 40.0f;   // faster than this, attack 1 is a charge
constexpr float kThrowMassRatio = 4.0f; // a charge throws a creature this much lighter
constexpr float kThrowLift = 50.0f;
constexpr int32_t kAnimDeath = 8;
constexpr int32_t kAcidDamageType = 9;
constexpr int32_t kAcidBlastLeast = 500, kAcidBlastMost = 1000;
constexpr float kAcidBlastRadius = 5.0f; // collision radii
constexpr float kGoreSize = 3.0f;        // collision radii
constexpr int32_t kGibChunks = 5;
constexpr float kExplosionScale = 0.8f;

// An entry covers differences up to and including its angle, so the table must stay sorted by
// rising angle: FacingFactor returns the first entry that is not smaller.
struct FacingEntry {
    float angle;
    float factor;
};
// Against the difference of the two headings; beyond the last angle the blow counts 0.8.
constexpr FacingEntry kFacingTable[] = {{kPi / 8.0f, 0.8f},
                                        {5.0f * kPi / 8.0f, 1.3f},
                                        {9.0f * kPi / 8.0f, 2.0f},
                                        {13.0f * kPi / 8.0f, 1.3f}};
constexpr float kFacingBeyond = 0.8f;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Sound id 0 stands for no sound, so an empty slot of mSounds can be passed in without a test at
// the caller.
void PlayAt(uint16_t sound, const Vector3& at) {
    if (sound)
        GetWorldSound().PlaySoundAt(sound, at);
}

bool IsAcidCreature(const String& name) {
    return name == "ACA" || name == "ACB" || name == "ACC";
}

} // namespace

bool Creature::sGoreAlways = false;

// Any difference is first folded into one turn from 0 to 2 pi, because the table holds positive
// angles only. Minus pi/2 becomes 3 pi/2, which is 12 pi/8; the first entry not below it is 13
// pi/8, so the factor is 1.3. Opposite headings, a difference of pi, give 2.0, and equal headings
// give 0.8.
float Creature::FacingFactor(float headingDifference) {
    float d = std::fmod(headingDifference, kTwoPi);
    if (d < 0.0f)
        d += kTwoPi;
    for (const FacingEntry& entry : kFacingTable)
        if (entry.angle >= d)
            return entry.factor;
    return kFacingBeyond;
}

// The order of the tests matters: the whole word and the longer prefixes are tried before the
// single letters. A one-letter name "A" is still fine, since name[1] is then the terminator and
// the result is green.
int Creature::GetBloodKind(const String& templateName) {
    const char* name = templateName.GetText();
    if (templateName == "Human")
        return kGoreRed;
    if (StartsWith(name, "Float") || StartsWith(name, "Crawl") || StartsWith(name, "Strid") ||
        StartsWith(name, "Probe"))
        return kGoreHuman;
    if (name[0] == 'A')
        return name[1] == 'C' ? kGoreHuman : kGoreGreen;
    if (name[0] == 'B')
        return kGoreBlue;
    return kGoreRed;
}

// Kept squared so that IsInMeleeReach compares without a square root. With radii 10 for the
// attacker and 6 for the target, the reach is 12.5 + 6 = 18.5 and the result 342.25.
float Creature::GetMeleeReachSquared(const GameThing& target) const {
    const float reach = GetCollisionRadius() * kReachFactor + target.GetCollisionRadius();
    return reach * reach;
}

bool Creature::IsInMeleeReach(const GameThing* target) const {
    return target &&
           GroundDistanceSquared(s.mPosition, target->s.mPosition) <= GetMeleeReachSquared(*target);
}

// True means the target can be fought from here, not that a blow has just begun: while the timer
// of the last blow still runs, the call starts nothing and returns true. False means no target,
// out of reach or no such attack.
bool Creature::TryMeleeAttack(GameThing* target, int index) {
    index = index != 0 ? 1 : 0;
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones; the division below relies on a positive rate.
    if (!target || !IsInMeleeReach(target) || !(mAttackRate[index] > 0.0f))
        return false;
    if (p.mMeleeTimer > 0.0f)
        return true;
    // The mode must be set before the message goes out. StartAttack can raise the animation
    // trigger at once, and LandAttack then reads the mode to choose between blow and missile.
    p.mAttackMode = 0;
    // The rate is in blows per second, so a rate of 2 leaves 0.5 seconds between blows.
    p.mMeleeTimer = 1.0f / mAttackRate[index];
    HandleMessage(kMsgAttackStart, target->s.mId, index);
    return true;
}

// A maximum damage of 0 marks the first attack as absent, and the second is used instead.
bool Creature::MeleeAttack(GameThing* target) {
    return TryMeleeAttack(target, p.mMeleeMaxDamage[0] == 0 ? 1 : 0);
}

// Unlike TryMeleeAttack this returns false while the timer runs, so true means that a shot was
// really started. The prototype is loaded here first, which refuses the attack when there is
// nothing to fire.
bool Creature::TryMissileAttack(GameThing* target) {
    if (!target || !LoadProjectilePrototype() || !(mProjPerSecond > 0.0f))
        return false;
    if (p.mMissileTimer > 0.0f)
        return false;
    p.mAttackMode = 1;
    p.mMissileTimer = 1.0f / mProjPerSecond;
    HandleMessage(kMsgAttackStart, target->s.mId, 0);
    return true;
}

// Keeps the target as an id instead of a pointer, because the blow lands later, on the animation's
// trigger, and the target may be gone by then. LandAttack looks the id up again.
void Creature::StartAttack(int32_t targetId, int index) {
    p.mAttackTarget = uint32_t(targetId);
    const int32_t animation = index != 0 ? kAnimAttack2 : kAnimAttack1;
    if (SetAnimation(animation, true, false)) {
        // The second blow has its own sound when the creature names one.
        const uint16_t second = mSounds[kAttack2Sound];
        PlayAt(index != 0 && second ? second : mSounds[kAttack1Sound], s.mPosition);
    } else {
        // Without an attack animation to wait for, the blow lands at once.
        HandleMessage(MsgAnimationTrigger, animation, 1);
    }
    PassToController(kMsgAttackStart, targetId, index);
}

// Works in a fixed order: roll, facing, charge. A roll of 20 with facing factor 2.0 becomes 40;
// charging at speed 60 then makes it 40 x 60 / 40 = 60, while a charge that throws the victim
// deals 40 / 4 = 10 instead.
int32_t Creature::RollMeleeDamage(GameThing& target, int index) {
    index = index != 0 ? 1 : 0;
    const int32_t least = p.mMeleeMinDamage[index], most = p.mMeleeMaxDamage[index];
    int32_t damage = least == most ? least : Random::Range(least, most);
    const bool creature = (target.ObjectTypeBits & type_bits::kCreature) != 0;
    // Facing counts only against creatures; the cast below is valid only once the type bit has
    // been checked.
    if (creature) {
        const auto& victim = static_cast<const Creature&>(target);
        damage = int32_t(float(damage) * FacingFactor(victim.vs.mHeading - vs.mHeading));
    }
    const Vector3& velocity = *GetVelocity();
    // Only the first attack can be a charge. Both sides are squared to spare the root for an
    // ordinary blow.
    if (index == 0 && velocity.LengthSquared() > kChargeSpeed * kChargeSpeed) {
        auto* victim = creature ? static_cast<Creature*>(&target) : nullptr;
        // The ratio must be exceeded: a mass of 100 throws a victim of 20, since 100 > 80, but not
        // one of 25.
        if (victim && GetMass() > kThrowMassRatio * victim->GetMass()) {
            // The victim takes over the attacker's horizontal speed with a fixed lift. Once it is
            // falling, LandAttack lets further melee blows miss it.
            victim->SetVelocity(Vector3(velocity.x, velocity.y, kThrowLift));
            victim->BeginFreeFall();
            damage /= 4;
        } else {
            // Just above the charge speed the factor is about 1, so damage grows without a jump;
            // at speed 80 it is doubled.
            damage = int32_t(float(damage) * velocity.Length() / kChargeSpeed);
        }
    }
    return damage;
}

Vector3 Creature::GetLaunchPoint() const {
    const Vector3* offset = ObjectClassInfo::Find(mName.GetText());
    if (!offset) // a class without its offset shoots from its centre
        return s.mPosition + Vector3(0.0f, 0.0f, GetCenterHeight());
    // The offset is scaled along the model's own axes, so scaling has to come before the turn into
    // world axes.
    Vector3 turned;
    vs.mOrientation.Rotate(
        Vector3(offset->x * vs.mScale.x, offset->y * vs.mScale.y, offset->z * vs.mScale.z), turned);
    return s.mPosition + turned;
}

// Turns the trigger of an attack animation into damage or a missile, on the server alone. Other
// triggers, other animations and targets that no longer exist are ignored.
void Creature::LandAttack(int32_t animation, int32_t trigger) {
    if (!GetServerFront().IsServer() || trigger != 1 ||
        (animation != kAnimAttack1 && animation != kAnimAttack2))
        return;
    GameThing* target = FindUnitObject(int32_t(p.mAttackTarget));
    if (!target || !(target->ObjectTypeBits & type_bits::kVObject))
        return;
    if (p.mAttackMode) {
        if (LoadProjectilePrototype())
            FireProjectile(*this, static_cast<const Projectile&>(*mProjectilePrototype),
                           GetLaunchPoint(), *target, mMissileDamageFactor);
        return;
    }
    // A mover in free fall can't be struck by melee; this test comes after the missile branch, so
    // missiles are still fired at it.
    if ((target->ObjectTypeBits & type_bits::kMover) && static_cast<Mover*>(target)->IsFalling())
        return;
    const int32_t damage = RollMeleeDamage(*target, animation == kAnimAttack2 ? 1 : 0);
    // A damage value holds the amount above the low byte and the damage type in it, here 0. An
    // amount of 12 is sent as 3072. The shift is done unsigned to keep it well defined for
    // negative amounts.
    SendUnitMessage(target, MsgDamage, int32_t(uint32_t(damage) << 8), s.mId);
}

// Gives the id the controller should blame: the owner for a projectile, the creature itself for a
// creature, and 0 for anything else or an unknown id. The owner's id is passed on without checking
// that it still exists.
int32_t Creature::ResponsibleAttacker(int32_t attackerId) {
    const GameThing* attacker = FindUnitObject(attackerId);
    if (!attacker)
        return 0;
    if (attacker->ObjectTypeBits & type_bits::kProjectile)
        return static_cast<const Projectile*>(attacker)->mOwnerId;
    return (attacker->ObjectTypeBits & type_bits::kCreature) ? attacker->s.mId : 0;
}

void Creature::SpawnBlood(bool groundDecal) {
    GameThing* blood = SpawnEffect("BloodyBits", s.mPlayerId, s.mPosition);
    if (!blood)
        return;
    BloodSpatter spatter;
    spatter.goreKind = GetBloodKind();
    spatter.decalSize = kGoreSize * GetCollisionRadius();
    spatter.groundDecal = groundDecal;
    spatter.heightOffset = GetCenterHeight();
    GetCombatEffects().SetUpBloodyBits(*blood, spatter);
}

// The shift drops the type byte and keeps the sign, so an amount of zero or less is heard as
// healing.
void Creature::ReactToDamage(int32_t value, int32_t attackerId) {
    const int32_t amount = value >> 8;
    if (amount <= 0)
        PlayAt(GetWorldSound().RegisterSound("healingloop.wav"), s.mPosition);
    else
        PlayAt(mSounds[kHurtSound], s.mPosition);
    SpawnBlood(false);
    if (amount > 0)
        PassToController(MsgDamage, value, ResponsibleAttacker(attackerId));
}

// Tests in order of strength. With 100 total hit points, -40 left passes the quarter test (40 >
// 25) but is taken back for being above -50, while -60 stays gory. With 1000 total, -210 fails the
// quarter test (210 < 250) yet is gory for being below -200.
bool Creature::IsDeathGory() const {
    if (sGoreAlways || ExtraGoreEnabled || sv.mGoryDeath)
        return true;
    const int32_t left = vs.mCurHitPoints;
    bool gory = -float(left) > 0.25f * float(vs.mTotalHitPoints);
    if (left > -50)
        gory = false;
    if (left < -200)
        gory = true;
    // The random draw happens only when the hit points have not settled it, and can still make a
    // mild death gory.
    return gory || Random::Around(5.0f, 5.0f) > 7.5f;
}

// The gore decision includes a random draw, so it is taken once and kept: the gibs and the death
// sound must agree.
void Creature::Die() {
    const bool gory = IsDeathGory();
    const int kind = GetBloodKind();
    if (IsAcidCreature(mName)) {
        if (GameThing* blast = SpawnEffect("Explosion1", s.mPlayerId, s.mPosition))
            GetCombatEffects().SetUpExplosion(*blast, kExplosionScale);
        if (GetServerFront().IsServer()) {
            // Five times the first attack's maximum, held between the limits: 150 gives 750, 50
            // gives 250 and is raised to 500, and 300 gives 1500 and is cut to 1000.
            const int32_t amount =
                std::clamp(5 * p.mMeleeMaxDamage[0], kAcidBlastLeast, kAcidBlastMost);
            SendUnitMessageInRadius(s.mPosition, kAcidBlastRadius * GetCollisionRadius(), MsgDamage,
                                    int32_t(uint32_t(amount) << 8) | kAcidDamageType, s.mId);
        }
    } else {
        SpawnBlood(kind != kGoreHuman);
        if (gory) {
            const Vector3 at = s.mPosition + Vector3(0.0f, 0.0f, GetCenterHeight());
            if (GameThing* gibs = SpawnEffect("Gibs", s.mPlayerId, at))
                GetCombatEffects().SetUpGibs(*gibs, kind, kGibChunks,
                                             kGoreSize * GetCollisionRadius());
        }
    }
    SetAnimation(kAnimDeath, false, false);
    PlayAt(mSounds[gory ? kGoryDeathSound : kDeathSound], s.mPosition);
    PassToController(MsgSpawnRemains, 0, 0);
}

// A creature without a controller simply loses the event; callers need not check.
void Creature::PassToController(int id, intptr_t arg1, intptr_t arg2) {
    if (mAI)
        mAI->OnUnitMessage(id, arg1, arg2);
}
