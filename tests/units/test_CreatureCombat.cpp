// Creature combat: melee damage (roll, facing, charge, throw), reach, attack starts and their
// reload, missiles, the reaction to damage, the gory-death decision and blood kinds.

#include "foundation/Random.h"
#include "tests/units/CombatTestSupport.h"
#include "units/EffectRecipes.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace {

constexpr float kPi = 3.14159265f;

// Adds nothing to CombatFixture but a name for the tests. Google Test builds a new fixture object
// for each test, while statics such as Creature::sGoreAlways and the global ExtraGoreEnabled
// outlive it, so a test that changes one must think of the tests after it.
class CreatureCombatTest : public CombatFixture {};

// The difference is the angle between the two headings, brought into one turn before the lookup.
// The cases bracket the bounds: pi/8 still gives 0.8 while pi/4 already gives 1.3, and past pi the
// table comes back down, so 3 pi/2 gives 1.3 like pi/2 and 1.9 pi gives 0.8 like a small angle.
TEST_F(CreatureCombatTest, FacingFactorTakesTheFirstEntryAtLeastTheDifference) {
    const struct {
        float difference;
        float factor;
    } cases[] = {
        {0.0f, 0.8f},
        {kPi / 8.0f, 0.8f},
        {kPi / 4.0f, 1.3f},
        {kPi / 2.0f, 1.3f},
        {kPi, 2.0f},
        {-kPi, 2.0f}, // wrapped into [0, 2 pi)
        {3.0f * kPi / 2.0f, 1.3f},
        {1.9f * kPi, 0.8f},
        {2.0f * kPi + 0.1f, 0.8f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Creature::FacingFactor(c.difference), c.factor) << c.difference;
}

// With a fixed roll of 100, each expected value is a product of factors. From behind, 100 x 0.8 =
// 80; a charge at 60 multiplies by 1.5, giving 120. An object has no facing factor, so the same
// charge gives 150. When the charge throws the victim, only 20 is left of the 120.
TEST_F(CreatureCombatTest, MeleeDamageByAttackFacingChargeAndTarget) {
    struct Case {
        const char* what;
        // Counts from 0, so index 1 is what the case names call attack 2.
        int index;
        float speed;         // the attacker's, along +x
        bool creatureTarget; // else a plain visible object
        float targetHeading; // the attacker faces 0
        // Matters only for the throw: at 5 the attacker is heavy enough to throw the victim, at 1
        // it is not.
        float attackerMass;
        int32_t expected;
    };
    const Case cases[] = {
        {"standing blow from behind", 0, 0.0f, true, 0.0f, 1.0f, 80},
        {"face to face", 0, 0.0f, true, kPi, 1.0f, 200},
        {"from the side", 0, 0.0f, true, kPi / 2.0f, 1.0f, 130},
        {"charge at 60 against a creature", 0, 60.0f, true, 0.0f, 1.0f, 120},
        {"charge throws a light creature", 0, 60.0f, true, 0.0f, 5.0f, 20},
        {"attack 2 never charges", 1, 60.0f, true, 0.0f, 5.0f, 80},
        {"charge against an object", 0, 60.0f, false, 0.0f, 1.0f, 150},
        {"attack 2 against an object", 1, 60.0f, false, 0.0f, 1.0f, 100},
        {"at 40 no charge yet", 0, 40.0f, false, 0.0f, 1.0f, 100},
    };
    FighterSpec spec;
    // Equal bounds take the chance out of the roll, so the expected values are exact for both
    // attacks.
    spec.minDamage[0] = spec.maxDamage[0] = spec.minDamage[1] = spec.maxDamage[1] = 100;
    // Everything added stays in the world for the whole loop, so each attacker and target takes a
    // fresh id.
    int32_t id = 10;
    for (const Case& c : cases) {
        Creature* attacker = AddFighter(id++, 1, Vector3::Zero(), spec);
        attacker->ms.mMass = c.attackerMass;
        attacker->SetVelocity(Vector3(c.speed, 0.0f, 0.0f));
        GameThing* target = nullptr;
        if (c.creatureTarget) {
            Creature* victim = AddFighter(id++, 2, Vector3(5, 0, 0), spec);
            // The attacker's heading stays 0, so this heading alone is the difference that picks
            // the facing factor.
            victim->vs.mHeading = c.targetHeading;
            target = victim;
        } else {
            target = Add(new VObject, id++, 2, Vector3(5, 0, 0));
        }
        EXPECT_EQ(attacker->RollMeleeDamage(*target, c.index), c.expected) << c.what;
    }
}

TEST_F(CreatureCombatTest, AChargeThrowsACreatureOfLessThanAQuarterOfTheMass) {
    Creature* attacker = AddFighter(1, 1, Vector3::Zero());
    Creature* victim = AddFighter(2, 2, Vector3(5, 0, 0));
    attacker->ms.mMass = 4.0f;
    // A 3-4-5 triangle: sqrt(30 x 30 + 40 x 40) = 50. That is above the 40 at which an attack is
    // no charge yet, and it makes the speed easy to tell from either component.
    attacker->SetVelocity(Vector3(30.0f, 40.0f, 0.0f)); // speed 50
    attacker->RollMeleeDamage(*victim, 0);
    EXPECT_FALSE(victim->IsFalling()) << "four times the mass is not enough";
    // The first roll left the victim on its feet, so the same one can serve again and only the
    // mass differs between the two calls.
    attacker->ms.mMass = 4.5f;
    attacker->RollMeleeDamage(*victim, 0);
    EXPECT_TRUE(victim->IsFalling());
    // The victim takes over the attacker's ground velocity and is also thrown upward at the
    // attacker's speed, here 50.
    EXPECT_EQ(*victim->GetVelocity(), Vector3(30.0f, 40.0f, 50.0f));
}

// Both bounds are inclusive: 3 and 7 must turn up, and nothing outside them may.
TEST_F(CreatureCombatTest, RolledDamageCoversTheWholeRangeAndNoMore) {
    FighterSpec spec;
    spec.minDamage[0] = 3;
    spec.maxDamage[0] = 7;
    Creature* attacker = AddFighter(1, 1, Vector3::Zero(), spec);
    // A plain object as the target keeps the facing factor out, so the returned values are the
    // bare rolls.
    VObject* wall = Add(new VObject, 2, 2, Vector3(5, 0, 0));
    // The fixed seed makes the run repeatable. With five values and 400 rolls, the chance of an
    // even roll missing one of them is negligible anyway.
    Random::Seed(5);
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(attacker->RollMeleeDamage(*wall, 0));
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4, 5, 6, 7}));
}

// The limit is inclusive: at exactly 18 the target is in reach, at 18.01 it is not. A null target
// is simply out of reach, so callers may pass one.
TEST_F(CreatureCombatTest, MeleeReachIsTheGroundDistanceToBothRadii) {
    Creature* attacker = AddFighter(1, 1, Vector3::Zero()); // radius 8: reach 10 + 8
    Creature* target = AddFighter(2, 2, Vector3(18.0f, 0.0f, 500.0f));
    EXPECT_TRUE(attacker->IsInMeleeReach(target)) << "height does not count";
    target->SetPosition(Vector3(18.01f, 0.0f, 0.0f));
    EXPECT_FALSE(attacker->IsInMeleeReach(target));
    EXPECT_FALSE(attacker->IsInMeleeReach(nullptr));
    // Reach is handed out squared, 18 x 18 = 324, so that it can be compared with a squared
    // distance without a root.
    EXPECT_FLOAT_EQ(attacker->GetMeleeReachSquared(*target), 324.0f);
}

// A started attack deals its damage at once and sets the reload to 1 / rate. Calls during the
// reload return true without a second blow, so the result means that the attack is going on, not
// that damage was dealt.
TEST_F(CreatureCombatTest, ABlowLandsDamageAndTheReloadHoldsTheNext) {
    FighterSpec spec;
    // Two attacks a second, hence the 0.5 s expected in the timer below.
    spec.attackRate[0] = 2.0f;
    Creature* attacker = AddFighter(1, 1, Vector3::Zero(), spec);
    Creature* target = AddFighter(2, 2, Vector3(10, 0, 0));
    SpyController& spy = Spy(*attacker);
    EXPECT_TRUE(attacker->TryMeleeAttack(target, 0));
    EXPECT_EQ(attacker->p.mAttackTarget, 2u);
    EXPECT_FLOAT_EQ(attacker->p.mMeleeTimer, 0.5f);
    // 10 x 0.8 = 8, of which 90 % is 7.2, and the fraction is dropped: 7 points are lost.
    EXPECT_EQ(target->vs.mCurHitPoints, 1000 - 7) << "from behind: 10 x 0.8, 90 % passes";
    EXPECT_EQ(spy.CountOf(Creature::kMsgAttackStart), 1);
    EXPECT_TRUE(attacker->TryMeleeAttack(target, 0)) << "reloading still counts as attacking";
    EXPECT_EQ(target->vs.mCurHitPoints, 993);
    // 0.6 s is more than the 0.5 s reload, so the next call can strike again: 993 - 7 = 986.
    Tick(*attacker, 0.6f);
    EXPECT_TRUE(attacker->TryMeleeAttack(target, 0));
    EXPECT_EQ(target->vs.mCurHitPoints, 986);

    target->SetPosition(Vector3(100, 0, 0));
    // The reload runs out first, so the refusal that follows can only come from the distance.
    Tick(*attacker, 0.6f);
    EXPECT_FALSE(attacker->TryMeleeAttack(target, 0)) << "out of reach";
    attacker->mAttackRate[1] = 0.0f;
    // Back in reach and reloaded, which leaves the zero rate as the one reason to refuse.
    target->SetPosition(Vector3(10, 0, 0));
    EXPECT_FALSE(attacker->TryMeleeAttack(target, 1)) << "an attack of rate 0 never starts";
}

// Unlike TryMeleeAttack, MeleeAttack is given no index and chooses the attack itself. The second
// attack rolls 50, doubled to 100 face to face, and 90 % of that passes, so the target loses 90.
TEST_F(CreatureCombatTest, MeleeAttackUsesTheSecondAttackWhenTheFirstDealsNothing) {
    FighterSpec spec;
    spec.minDamage[0] = spec.maxDamage[0] = 0;
    spec.minDamage[1] = spec.maxDamage[1] = 50;
    Creature* attacker = AddFighter(1, 1, Vector3::Zero(), spec);
    Creature* target = AddFighter(2, 2, Vector3(10, 0, 0));
    target->vs.mHeading = kPi; // face to face: 2.0
    EXPECT_TRUE(attacker->MeleeAttack(target));
    EXPECT_EQ(target->vs.mCurHitPoints, 1000 - 90);
}

TEST_F(CreatureCombatTest, AFallingTargetTakesNoBlow) {
    Creature* attacker = AddFighter(1, 1, Vector3::Zero());
    Creature* target = AddFighter(2, 2, Vector3(10, 0, 0));
    target->BeginFreeFall();
    // The result is left unread on purpose: the rule tested is only that the hit points stay
    // whole.
    attacker->TryMeleeAttack(target, 0);
    EXPECT_EQ(target->vs.mCurHitPoints, 1000);
}

// A missile is a new object in the world that carries its shooter's id and player and its target's
// id. It reloads by the second attack's rate, and unlike a melee attack it returns false while
// reloading.
TEST_F(CreatureCombatTest, AMissileFliesFromTheShooterAndItsReloadRefusesTheNext) {
    FighterSpec spec;
    spec.projectile = "Dart";
    // One shot in 1 / 0.5 = 2 s.
    spec.attackRate[1] = 0.5f;
    AddShotTemplate("Dart", 40);
    Creature* shooter = AddFighter(1, 1, Vector3::Zero(), spec);
    Creature* target = AddFighter(2, 2, Vector3(300, 0, 0));
    // Taken after both creatures are in the world, so that the shot alone accounts for the
    // difference.
    const size_t before = size_t(mObjects.GetAllObjects().GetCount());
    EXPECT_TRUE(shooter->TryMissileAttack(target));
    EXPECT_EQ(shooter->p.mAttackMode, 1u);
    ASSERT_EQ(size_t(mObjects.GetAllObjects().GetCount()), before + 1);
    Projectile* shot = nullptr;
    // The attack does not hand back its shot, so it is looked up by type bit; the bit is also what
    // justifies the static_cast.
    for (GameThing* object : mObjects.GetAllObjects())
        if (object->ObjectTypeBits & type_bits::kProjectile)
            shot = static_cast<Projectile*>(object);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->mOwnerId, 1);
    EXPECT_EQ(shot->mTarget.mObjectId, 2);
    EXPECT_EQ(shot->s.mPlayerId, 1);
    EXPECT_GT(shot->s.mPosition.x, 0.0f) << "the first tick moved it toward the target";
    EXPECT_FALSE(shooter->TryMissileAttack(target)) << "reloading for 2 s";
    // Just past the 2 s reload, so the same target can be shot at again.
    Tick(*shooter, 2.1f);
    EXPECT_TRUE(shooter->TryMissileAttack(target));

    FighterSpec none;
    // No template of this name was added, so there is nothing to make a shot from and the attack
    // is refused.
    none.projectile = "NoSuchShot";
    Creature* unarmed = AddFighter(3, 1, Vector3::Zero(), none);
    EXPECT_FALSE(unarmed->TryMissileAttack(target));
    EXPECT_STREQ(unarmed->mProjectileName.GetText(), "") << "a missing template clears the name";
}

// The controller hears of a creature, never of the thing that struck: a projectile is traced to
// its owner, and a plain object or an id that is not in the world is reported as 0. Amounts of
// zero or less raise no event at all.
TEST_F(CreatureCombatTest, DamageTellsTheControllerWhoIsResponsible) {
    Creature* victim = AddFighter(1, 1, Vector3::Zero());
    Creature* attacker = AddFighter(2, 2, Vector3(10, 0, 0));
    Projectile* shot = Add(new Projectile, 3, 2, Vector3(5, 0, 0));
    // The shot belongs to the attacker, so damage by object 3 must be reported as done by 2.
    shot->mOwnerId = 2;
    VObject* rock = Add(new VObject, 4, 0, Vector3(5, 5, 0));
    SpyController& spy = Spy(*victim);
    const struct {
        int32_t attacker;
        int32_t amount;
        intptr_t told; // -1: no event
    } cases[] = {{2, 10, 2}, {3, 10, 2}, {4, 10, 0}, {99, 10, 0}, {2, -10, -1}, {2, 0, -1}};
    for (const auto& c : cases) {
        // Each case starts with an empty record, so the entry at index 0 below belongs to this
        // case.
        spy.mHeard.clear();
        // The amount travels above the low byte, which stays 0 here: 10 is sent as 2560. Shifting
        // as unsigned keeps the bits of a negative amount well defined.
        victim->HandleMessage(MsgDamage, int32_t(uint32_t(c.amount) << 8), c.attacker);
        if (c.told < 0) {
            EXPECT_EQ(spy.CountOf(MsgDamage), 0) << c.attacker << ' ' << c.amount;
        } else {
            ASSERT_EQ(spy.CountOf(MsgDamage), 1) << c.attacker;
            EXPECT_EQ(std::get<2>(spy.mHeard[0]), c.told) << c.attacker;
        }
    }
    (void)attacker, (void)rock;
}

// A name beginning with A gives 0 unless its second letter is C, which gives 3, and BAA gives 1.
// HumanLord shows that a longer name is accepted too, and Zot, which matches none of the other
// rows, falls back to 2.
TEST_F(CreatureCombatTest, BloodKindsByTemplateName) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"Human", 2}, {"Floater2", 3},  {"Crawler1", 3}, {"Strider3", 3},
                 {"Probe", 3}, {"ACA", 3},       {"AAA", 0},      {"ABC", 0},
                 {"BAA", 1},   {"HumanLord", 2}, {"Zot", 2},      {"", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Creature::GetBloodKind(String(c.name)), c.kind) << c.name;
}

// Overkill is measured against the full hit points: with 400, a creature down to -99 is gory only
// by chance and one at -101 always is, so the limit lies at about a quarter of the full value.
// Three switches then force the answer whatever the overkill.
TEST_F(CreatureCombatTest, GoryDeathByOverkillSettingAndChance) {
    Creature* c = AddFighter(1, 1, Vector3::Zero(), {.hitPoints = 400});
    const struct {
        int32_t left;
        float always; // share of 400 deaths that must be gory: 1 always, 0.25 by chance
    } cases[] = {{-40, 0.25f}, {-99, 0.25f}, {-101, 1.0f}, {-150, 1.0f}, {-201, 1.0f}, {0, 0.25f}};
    for (const auto& k : cases) {
        c->vs.mCurHitPoints = k.left;
        int gory = 0;
        // Reseeding for each case gives all of them the same sequence of rolls, so their results
        // do not depend on the order of the table.
        Random::Seed(11);
        for (int i = 0; i < 400; ++i)
            gory += c->IsDeathGory();
        if (k.always == 1.0f)
            EXPECT_EQ(gory, 400) << k.left;
        else
            EXPECT_NEAR(gory / 400.0, 0.25, 0.08) << k.left << " gory " << gory;
    }
    // At -40 overkill alone does not decide, so a gory death from here on is owed to the switch
    // being tested.
    c->vs.mCurHitPoints = -40;
    Creature::sGoreAlways = true;
    EXPECT_TRUE(c->IsDeathGory());
    // The flag is static and shared by all creatures; it is cleared so that the next check rests
    // on the player's setting alone.
    Creature::sGoreAlways = false;
    ExtraGoreEnabled = 1; // the player's gore setting
    Random::Seed(11);
    // By chance alone, 40 gory deaths in a row would be all but impossible.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(c->IsDeathGory());
    ExtraGoreEnabled = 0;
    // The third switch belongs to the one creature, where the other two apply to all.
    c->sv.mGoryDeath = 1;
    EXPECT_TRUE(c->IsDeathGory());
}

// The same message has two outcomes. An ordinary creature spawns its effects by template name and
// tells its controller; an acid one damages those around it.
TEST_F(CreatureCombatTest, DeathSpawnsGoreTellsTheControllerAndAcidBlasts) {
    auto* blood = new EffectThing;
    blood->mName = "BloodyBits";
    mObjects.AddTemplate(blood);
    auto* gibs = new EffectThing;
    gibs->mName = "Gibs";
    mObjects.AddTemplate(gibs);
    // Without this the gore would depend on a roll, and the count of new objects with it.
    Creature::sGoreAlways = true;
    Creature* dying = AddFighter(1, 1, Vector3::Zero());
    SpyController& spy = Spy(*dying);
    const size_t before = size_t(mObjects.GetAllObjects().GetCount());
    dying->HandleMessage(MsgSpawnRemains, 0, 0);
    EXPECT_EQ(size_t(mObjects.GetAllObjects().GetCount()), before + 2) << "blood and gibs";
    EXPECT_EQ(spy.CountOf(MsgSpawnRemains), 1);

    // An acid creature blasts its neighbours instead, 5 x its first attack clamped to 500..1000.
    FighterSpec acid;
    // 5 x 50 = 250 is below the lower limit, so the blast deals 500, of which 90 % passes: the
    // neighbour loses 450.
    acid.maxDamage[0] = 50;
    Creature* blaster = AddFighter(10, 1, Vector3(1000, 0, 0), acid);
    // The name makes it an acid creature; nothing in its spec does.
    blaster->mName = "ACB";
    Creature* near = AddFighter(11, 2, Vector3(1035, 0, 0));
    // At 100 away it is outside the blast, while the one at 35 is inside.
    Creature* far = AddFighter(12, 2, Vector3(1100, 0, 0));
    blaster->HandleMessage(MsgSpawnRemains, 0, 0);
    EXPECT_EQ(near->vs.mCurHitPoints, 1000 - 450);
    EXPECT_EQ(far->vs.mCurHitPoints, 1000);
}

// A contact goes first to the creature's controller (straight where the controller said, when it
// has said, else as a message) and then to the creature's collision trigger; the answer is 0.
TEST_F(CreatureCombatTest, AContactReachesTheControllerThenTheCollisionTrigger) {
    struct Taker : SpyController {
        // The controller fills in a function and the pointer to call it with; from then on
        // contacts reach Take directly.
        void LeaveShortcut() { *mCollisionShortcut = {&Take, this}; }
        static void Take(void* to, int32_t other) {
            static_cast<Taker*>(to)->mTaken.push_back(other);
        }
        std::vector<int32_t> mTaken;
    };
    // Static so that the lambda can set it without a capture. The creature owns the controller, so
    // the pointer is good only while that creature lives.
    static Taker* made = nullptr;
    const ControllerMaker before = GetControllerMaker();
    const ControllerMaker makeTaker = [](GameThing&) -> std::unique_ptr<UnitController> {
        auto taker = std::make_unique<Taker>();
        made = taker.get();
        return taker;
    };
    for (const int kind : {0, 1, 2}) { // no controller, one without a shortcut, one with
        SetControllerMaker(kind == 0 ? nullptr : makeTaker);
        // Cleared each round, so that a value found later proves that this creature made a
        // controller.
        made = nullptr;
        Creature unit;
        int32_t id = 40 + kind;
        // The message carries a pointer to the id, not the id itself. The maker is already set by
        // now, and the controller must exist once this returns.
        unit.HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
        ASSERT_EQ(made != nullptr, kind != 0);
        if (kind == 2)
            made->LeaveShortcut();
        unit.ResetTriggerIds();
        // Slot 4 holds the collision trigger, and 77 is the event it should queue. It is set after
        // the reset so that it is the only id in place.
        unit.SetTriggerId(4, 77);
        mGameOfUnits.mScriptEvents.clear();
        EXPECT_EQ(unit.HandleMessage(MsgCollision, 9, 0), 0) << kind;
        EXPECT_EQ(mGameOfUnits.mScriptEvents, std::vector<int32_t>{77}) << kind;
        if (kind == 1) {
            EXPECT_EQ(made->mHeard.size(), 1u);
            EXPECT_EQ(made->CountOf(MsgCollision), 1);
        }
        // The shortcut replaces the message rather than adding to it: the contact is taken once
        // and the ordinary record stays empty.
        if (kind == 2) {
            EXPECT_EQ(made->mTaken, std::vector<int32_t>{9});
            EXPECT_TRUE(made->mHeard.empty());
        }
    }
    // The maker is global, so the one found at the start is put back for later tests.
    SetControllerMaker(before);
}

// Logs what a creature's controller hears of its contacts, by its shortcut (message -1) or as
// messages, with how many script events were queued before.
struct Logger : SpyController {
    using Entry = std::tuple<int32_t, int, int32_t, size_t>; // unit, message, other, events
    void OnUnitMessage(int id, intptr_t arg1, intptr_t) override {
        // The number of events already queued shows the order: it is still 0 for the first party
        // if its controller is told before its trigger fires.
        sLog->push_back({mUnit, id, int32_t(arg1), sEvents->size()});
    }
    static void Take(void* to, int32_t other) {
        sLog->push_back({static_cast<Logger*>(to)->mUnit, -1, other, sEvents->size()});
    }
    void LeaveShortcut() { *mCollisionShortcut = {&Take, this}; }
    int32_t mUnit = 0;
    // The log, events and last-made pointer are static because the controllers are created deep
    // inside the creature, where the test cannot pass them in. The first two must be set before
    // any controller hears a message.
    static inline std::vector<Entry>* sLog = nullptr;
    static inline const std::vector<int32_t>* sEvents = nullptr;
    static inline Logger* sMade = nullptr;
};

// The collision pass tells each party of a contact what the collision message tells it: the
// controller by its shortcut or by the message, then the collision trigger, the collider of the
// smaller id first. Every answer goes to one log, with the script events queued before it.
TEST_F(CreatureCombatTest, TheCollisionPassTellsTouchingCreaturesAsTheirMessagesDo) {
    enum Hearer { kNoController, kByMessage, kByShortcut };
    std::vector<Logger::Entry> log;
    Logger::sLog = &log;
    Logger::sEvents = &mGameOfUnits.mScriptEvents;
    const ControllerMaker before = GetControllerMaker();
    const ControllerMaker makeLogger = [](GameThing&) -> std::unique_ptr<UnitController> {
        auto logger = std::make_unique<Logger>();
        Logger::sMade = logger.get();
        return logger;
    };
    // Builds a creature in one of the three states. The maker is chosen before the creature is
    // created, and the logger gets its unit number and shortcut before the creature enters the
    // world.
    const auto make = [&](int32_t id, Hearer hearer, const Vector3& at) {
        SetControllerMaker(hearer == kNoController ? nullptr : makeLogger);
        Logger::sMade = nullptr;
        auto* unit = new Creature;
        unit->mName = "Fighter";
        ArmFighter(*unit, {});
        unit->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
        if (Logger::sMade) {
            Logger::sMade->mUnit = id;
            if (hearer == kByShortcut)
                Logger::sMade->LeaveShortcut();
        }
        unit->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable |
                                 collision_bits::kActiveCollider | collision_bits::kYields;
        unit->ResetTriggerIds();
        // Each unit has its own event number, so the queue tells whose trigger fired and in which
        // order.
        unit->SetTriggerId(4, 500 + id);
        // Neighbouring ids differ modulo 3, so the two of a pair always belong to different
        // players.
        return Add(unit, id, id % 3, at);
    };
    const Hearer hearers[] = {kNoController, kByMessage, kByShortcut};
    int32_t id = 10;
    for (const Hearer first : hearers)
        for (const Hearer second : hearers) {
            const std::string what =
                "hearers " + std::to_string(first) + " and " + std::to_string(second);
            // 10 apart, 8 each: they touch, far from every other pair.
            const Vector3 at(float(200 * id), 1000.0f, 0.0f);
            Creature* a = make(id, first, at);
            Creature* b = make(id + 1, second, at + Vector3(10.0f, 0.0f, 0.0f));
            id += 2;
            log.clear();
            mGameOfUnits.mScriptEvents.clear();
            CollisionDetector& detector = mObjects.GetCollisionDetector();
            // The counter keeps running from pass to pass, so the pair's contact is read as a
            // difference.
            const int64_t contacts = detector.GetContactCount();
            detector.Update();
            ASSERT_EQ(detector.GetContactCount(), contacts + 1) << what;
            // Copies, because both records are emptied and filled again by the messages below.
            const auto passLog = log;
            const auto passEvents = mGameOfUnits.mScriptEvents;
            log.clear();
            mGameOfUnits.mScriptEvents.clear();
            // The smaller id goes first, as in the pass; the other way round the logs would differ
            // even with the same entries.
            a->HandleMessage(MsgCollision, b->s.mId, 0);
            b->HandleMessage(MsgCollision, a->s.mId, 0);
            EXPECT_EQ(passLog, log) << what;
            EXPECT_EQ(passEvents, mGameOfUnits.mScriptEvents) << what;
            // For the first pair this is 510, then 511.
            EXPECT_EQ(passEvents, (std::vector<int32_t>{500 + a->s.mId, 500 + b->s.mId})) << what;
            // One entry for each party that has a controller, so a contact reported twice would
            // show.
            EXPECT_EQ(passLog.size(), size_t(first != kNoController) + (second != kNoController))
                << what;
        }
    SetControllerMaker(before);
}

} // namespace
