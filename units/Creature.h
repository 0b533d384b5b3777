#pragma once
// The combat unit of every army: an actor that fights with two melee attacks or a missile, gains
// experience and levels, carries sounds for its moods and chooses its animation by its speed.

#include "foundation/String.h"
#include "server/ServerUnit.h"
#include "units/UnitController.h"
#include "world/Actor.h"
#include "world/ObjectIdHash.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Buffer;
class Debugger;

class Creature : public Actor, public ServerUnit {
public:
    static constexpr int kScenarioPartSize = 432;
    static constexpr int kParameterBlockSize = 96;
    static constexpr int kSaveOnlySize = 35;
    static constexpr int kMaxLevel = 9;
    static constexpr int kSoundCount = 10;
    static constexpr float kDefaultAttackRate = 99999.0f;
    static constexpr int kMsgCancelQueued = 35;
    static constexpr int kMsgExperience = 91;
    // An order given through the interface (arg1 the Order*): Shift-queued, or replacing.
    static constexpr int kMsgQueuedOrder = 35;
    static constexpr int kMsgOrder = 36;
    static constexpr int kMsgSelected = 138;    // the selection changed to this unit
    static constexpr int kMsgTaskChanged = 139; // its controller retired a task
    static constexpr float kStuckCheckSeconds = 15.0f;
    static constexpr int kMaxStuckChecks = 5;
    static constexpr float kStuckLookAhead = 30.0f;
    // Animation ids a creature plays.
    static constexpr int32_t kAnimRun = 0;
    static constexpr int32_t kAnimWalk = 1;
    static constexpr int32_t kAnimAttack1 = 2;
    static constexpr int32_t kAnimAttack2 = 3;
    static constexpr int32_t kAnimHeldPose = 13;
    static constexpr int kMsgAttackStart = 83; // target id, attack index
    // Gore kinds, as the blood effects take them.
    enum GoreKind : int { kGoreGreen = 0, kGoreBlue = 1, kGoreRed = 2, kGoreHuman = 3 };

    // Sound slots in record order.
    enum SoundSlot {
        kHurtSound,
        kDeathSound,
        kGoryDeathSound,
        kAttack1Sound,
        kAttack2Sound,
        kInterfaceSound,
        kAcknowledgeSound,
        kVictorySound,
        kIdleLoopSound,
        kMoveLoopSound,
    };

    // The parameter block, written and read field by field in this order.
    struct Parameters {
        float mRequiredAnima[3] = {};
        int32_t mExperiencePts = 0;
        int32_t mLevel = 0;
        int32_t mMeleeMinDamage[2] = {};
        int32_t mMeleeMaxDamage[2] = {};
        float mMissileTimer = 0.0f;
        float mMeleeTimer = 0.0f;
        uint32_t mAiModeFlag = 0; // the engineer flag, 0 or 1
        float mAiParam1 = 0.0f;   // heal rate, hit points per second
        float mAiParam2 = 0.0f;   // missile range
        float mFloatAttribute = 0.0f;
        uint32_t mAttackTarget = 0;
        uint32_t mAttackMode = 0; // 1 while the attack is a missile
        float mSpareParam = 0.0f;
        float mRunAnimFactor = 0.0f;
        int32_t mIntAttribute = 0;
    };

    // The fields only a saved game keeps, in record order.
    struct SavedState {
        int32_t mRuneDoses = 0;
        float mFleeParamA = 0.0f;
        float mFleeParamB = 0.0f;
        uint8_t mIsTraitor = 0;
        float mWastingTimer = 0.0f;
        uint32_t mCarriedRune = 0; // object id, 0: none
        uint8_t mIsTerrified = 0;
        float mSelfDestructTimer = 0.0f;
        float mTerrifyTimer = 0.0f;
        uint8_t mGoryDeath = 0;
        int32_t mStuckChecks = 0;
    };

    Creature();
    Creature(const Creature& other);
    ~Creature() override;

    GameThing* Clone() const override { return new Creature(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // Neither a creature nor any of its bases answers the frame's second pass (HandleMessage
    // ends it at once). A kind that comes to answer it must say so here as well.
    bool HearsSecondPass() const override { return false; }
    // Its lines, then its controller's and its attack's last target's first, then what its
    // controller's current task reads first.
    void FetchAheadOfTick(int stage) const override;
    void AdvanceAnimation(float seconds) override;
    int GetIntAttribute() const override { return p.mIntAttribute; }
    float GetRequiredAnima(int index) const override;
    float GetFloatAttribute() const override { return p.mFloatAttribute; }
    // On the host a new owner gets the unit a new controller.
    void SetPlayerId(int32_t player) override;
    // ServerUnit
    int32_t GetRateContribution() const override { return p.mIntAttribute; }
    AI* GetAI() override { return mAI.get(); }

    // Experience: a negative amount is ignored; 0 only recomputes the level.
    void AddExperience(int32_t amount);
    void ChangeLevel(int delta);
    void ScaleAttackRates(float factor);
    float GetExperienceValue() const;
    void RecomputeAttackRates();
    // The animation the creature's speed and pose ask for, and setting it.
    int32_t ChooseMovementAnimation() const;
    void UpdateAnimation();
    bool LoadProjectilePrototype();
    bool HasProjectilePrototype() const { return mProjectilePrototype != nullptr; }
    int32_t GetMissileDamage() const;
    bool IsEngineer() const { return p.mAiModeFlag != 0; }
    // Takes the rune up (false when a store or another creature holds it), or with null drops
    // the rune carried; a networked host tells the peers (CreatureRunes.cpp).
    bool SetCarriedRune(GameThing* rune);
    // The host's word on the rune a creature carries: [u8 0x60][u32 creature][u32 rune, 0 none].
    // The same id serves the hive's rune slots; the named object's class tells them apart.
    static constexpr uint8_t kCarriedRuneMessage = 0x60;
    static constexpr uint16_t kCarriedRuneMessageSize = 1 + 4 + 4;
    // A client applies it from the start of the message; false, logged, when it is short or
    // names no creature, or a rune this copy of the world does not have or cannot hand over.
    static bool ApplyCarriedRuneMessage(Buffer& message);
    bool IsArmyKind() const { return mIsArmyKind; }
    float GetSpeed() const;

    // Combat (CreatureCombat.cpp). Each Try starts an attack when reach and reload allow; a
    // melee try also answers true while the previous blow reloads.
    bool TryMeleeAttack(GameThing* target, int index);
    bool MeleeAttack(GameThing* target); // attack 2 when attack 1 deals nothing
    bool TryMissileAttack(GameThing* target);
    bool IsInMeleeReach(const GameThing* target) const;
    float GetMeleeReachSquared(const GameThing& target) const;
    // The damage a blow of the attack deals the target: rolled, then scaled by the facing and
    // the charge. A charge may throw a light creature.
    int32_t RollMeleeDamage(GameThing& target, int index);
    // The factor of a blow by the difference of the two headings (target minus attacker).
    static float FacingFactor(float headingDifference);
    static int GetBloodKind(const String& templateName);
    int GetBloodKind() const { return GetBloodKind(mName); }
    bool IsDeathGory() const;
    Vector3 GetLaunchPoint() const;
    // Every death is gory while this or the game's gore setting (`ExtraGoreEnabled`) is on.
    static bool sGoreAlways;

    // Timed states that rune effects put on the creature (CreatureStates.cpp).
    static constexpr int kMsgWasting = 103; // arg1 not 0 starts wasting, 0 stops it
    static constexpr uint8_t kTerrifiedMessage = 0x6E;
    static constexpr float kTerrifyReach = 500.0f;
    static constexpr float kSelfDestructSeconds = 3.0f;
    static constexpr float kPulseSeconds = 10.0f;
    static constexpr float kWastingInterval = 1.01f;
    static constexpr int32_t kSelfDamageType = 9;
    static constexpr int32_t kFatalAmount = 1000000;
    // Scares the creatures around it for the time (their flight is their controllers').
    void StartTerrifying(float seconds);
    // Being set afraid of the terrifier orders the controller to flee it.
    void SetTerrified(bool terrified, int32_t terrifierId);
    bool IsTerrified() const { return sv.mIsTerrified != 0; }
    void StartSelfDestruct();
    void StartPulseDamage();
    void SetWasting(bool wasting);
    // One more dose of rune magic; from the fifth on each may kill. Returns the count - 5.
    int32_t AddRuneDose(int32_t doses);
    // The chance that a dose kills, by the count - 5 (0 below 0).
    static float DoseDeathChance(int32_t overdose);
    // A client takes the host's word that a creature turned traitor or is terrified (the
    // message's id, its state byte and the creature's id); false for other messages.
    static constexpr uint8_t kTraitorMessage = 'l';
    static bool ApplyStateMessage(GameThing& object, uint8_t id, Buffer& message);
    // The ids of the creatures whose damage pulse runs.
    static const std::vector<int32_t>& GetPulsingCreatures();
    float GetTerrifyTimer() const { return sv.mTerrifyTimer; }
    float GetSelfDestructTimer() const { return sv.mSelfDestructTimer; }
    float GetPulseTimer() const { return mPulseTimer; }
    float GetWastingTimer() const { return sv.mWastingTimer; }

    // The experience needed for a level (0 for level 0).
    static int32_t LevelThreshold(int level);
    static int LevelForPoints(int32_t points);

    Parameters p;
    SavedState sv;
    String mProjectileName;
    std::array<uint16_t, kSoundCount> mSounds{};
    std::array<uint16_t, 2> mSavedLoopSounds{};
    float mPoseTimer = -1.0f;
    float mAttackAnimRate = 1.0f;
    bool mIsArmyKind = false;
    float mMissileDamageFactor = 0.0f;
    float mAttackRate[2] = {kDefaultAttackRate, kDefaultAttackRate};
    float mProjPerSecond = 0.0f;
    float mPulseTimer = 0.0f;
    GameThing* mProjectilePrototype = nullptr; // a template, not owned
    std::unique_ptr<UnitController> mAI;       // never copied
    // The controller's target hints, taken at the end of a tick: beside the controller's
    // pointer, so that the next tick asks for the target, and what its look-up reads, with its
    // own first lines.
    const void* mTargetHint = nullptr; // never read through, never copied
    // The target's id and its bucket in the id hash, kept from tick to tick. Never copied.
    ObjectIdHash::KeptBucket mTargetBucketHint;
    float mSpecial = -1.0f; // a value the console's "DoSpecial" tunes
    bool mIdleLoopPlaying = true;
    float mStuckTimer = 0.0f;
    Vector3 mStuckCheckPos{-1964.0f, -8.0f, -16.0f};
    // The buckets of the ids of the unit a held walker touched and of its blocker, kept as the
    // target's is. Never copied. Last: they fill what was the class's end padding.
    ObjectIdHash::KeptBucket mTouchedBucketHint, mBlockerBucketHint;

protected:
    bool ReadCreatureRecord(std::istream& file);
    void WriteState(Buffer& buffer, bool saved) const;
    bool ReadState(Buffer& buffer, bool saved);
    void Dump(Debugger& log) const;
    // Plays the loop of walking or of standing when the creature starts or stops moving.
    void UpdateLoopSounds() {
        const bool moving = GetVelocity()->LengthSquared() > 1.0f;
        if (moving == mIdleLoopPlaying)
            SwapMoveLoop(moving);
    }
    void StartAttack(int32_t targetId, int index);
    void LandAttack(int32_t animation, int32_t trigger);
    void ReactToDamage(int32_t value, int32_t attackerId);
    void Die();
    void SpawnBlood(bool groundDecal);
    // The id the damage counts against: a shot's shooter, a creature itself, else 0.
    static int32_t ResponsibleAttacker(int32_t attackerId);
    // Tells the controller, when there is one, of a message the unit handled.
    void PassToController(int id, intptr_t arg1, intptr_t arg2);
    // Frees a creature left standing where it cannot stand (pushed into an obstacle).
    void CheckStuck(float seconds);

    // The timed states' tick: terrify first, the rest after the loop sounds. Most creatures
    // are in none of them at most ticks: the checks are made in the tick, the work apart.
    void UpdateTerrify(float seconds) {
        if (!(sv.mTerrifyTimer <= 0.0f))
            RunTerrify(seconds);
    }
    void UpdateTimedStates(float seconds) {
        if (sv.mWastingTimer > kTimerThreshold || sv.mSelfDestructTimer > kTimerThreshold ||
            mPulseTimer > kTimerThreshold)
            RunTimedStates(seconds);
    }
    // A state's timer at or below this has run out: one ticked down to a crumb above zero would
    // otherwise neither run nor end.
    static constexpr float kTimerThreshold = 1e-5f;

private:
    void SwapMoveLoop(bool moving);
    void RunTerrify(float seconds);
    void RunTimedStates(float seconds);
    // The messages the creature answers itself, then its bases: apart from HandleMessage, so
    // that the contacts, thousands a frame, do not pay for this one's set-up.
    [[gnu::noinline]] int HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2);
    // Takes the controller and lets it keep the unit's collision shortcut.
    void TakeController(std::unique_ptr<UnitController> controller);
    void UnloadSounds();
    // Both loops play the state's sound until it ends; the unit's own come back then.
    void SwapLoopSounds(uint16_t sound);
    void RestoreLoopSounds(uint16_t sound);
    // Damage the creature deals itself: counted in full, against nobody.
    void HurtItself(int32_t amount, bool gory);
    void UpdateSelfDestruct(float seconds);
    void UpdatePulse(float seconds);
    void UpdateWasting(float seconds);
    void LeavePulsingList();
    // An order given to the unit: its acknowledging sound, and a client's walk set off at once.
    void AcknowledgeOrder(const Order* order);
};
