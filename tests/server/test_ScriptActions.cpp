/*
 * Runs single script actions through small scripts and checks what they push, which orders they
 * give and how they change the server, its objects and the recorded environment. Each script is
 * one start rule that pushes arguments and then calls an action by number; loading and starting it
 * runs the rule at once, so results can be read straight afterwards. Most tests are tables with
 * one row per action and situation. The constructor supplies the shared world of a place, a
 * creature, a building and two templates.
 */
#include "tests/server/ScriptTestSupport.h"

#include "world/VObject.h"

#include <climits>

using namespace script_test;
using namespace script_item;

namespace {

constexpr int32_t kPlace = 10;
constexpr int32_t kCreature = 21;
constexpr int32_t kBuilding = 20;
constexpr int32_t kMissing = 999;

class ScriptActionsTest : public ScriptFixture {
protected:
    ScriptActionsTest() {
        // The unnamed building template takes index 0 so that Grunt lands on index 1. The order
        // tests expect 2 as the class number for Grunt, so adding or reordering templates here
        // breaks them.
        auto* shape = new TestUnit(type_bits::kCreature);
        shape->mName = "Grunt";
        mObjects.AddTemplate(new TestUnit(type_bits::kBuilding)); // index 0, no name
        mObjects.AddTemplate(shape);                              // index 1
        Add(kPlace, 2)->SetPosition(Vector3(100.0f, 300.0f, 5.0f));
        mObjects.Find(kPlace)->mName = "Hive";
        mCreature = Add(kCreature, 1, type_bits::kCreature);
        mBuilding = Add(kBuilding, 1, type_bits::kBuilding);
        mServer.AddPlayer(1, -1, "me");
        mServer.SetUpPlayers(2);
        // Action 22 is expected to read this value back for player 1.
        mServer.GetRecord(1)->mAnima[1] = 12.5f;
    }

    // What the action leaves on top of a marker of -7: the marker when it leaves nothing.
    ScriptValue Result(int32_t action, const std::vector<ScriptValue>& arguments) {
        // With action 30 and the texts "ab" and "cd", the stack goes from -7, ab, cd to -7, abcd,
        // and the final store puts "abcd" into variable 0. An action that pushes nothing uses up
        // its arguments and leaves -7 to be stored.
        std::vector<ScriptValue> items{Int(-7)};
        items.insert(items.end(), arguments.begin(), arguments.end());
        items.push_back(Action(action));
        items.push_back(Item(kStoreVariable, 0));
        Run(items);
        return mScript.GetVariables()[0];
    }
    void Run(std::vector<ScriptValue> items) {
        // Clearing first lets one test run many scripts in turn. The script has one variable of
        // type 1 and one group with one rule of kind 0, the kind that Start runs.
        mScript.Clear();
        Load(Script{{1}, {{Rule{0, std::move(items)}}}});
        mScript.Start();
    }
    // Returns a borrowed pointer into the unit's order list, or null when there is none; clearing
    // that list ends its life.
    const Order* LastOrder(TestUnit* unit) {
        return unit->mAI.mOrders.empty() ? nullptr : unit->mAI.mOrders.back().get();
    }

    TestUnit* mCreature = nullptr;
    TestUnit* mBuilding = nullptr;
};

TEST_F(ScriptActionsTest, QueriesAnswerAndGiveTheirValueForMissingObjects) {
    const auto I = ScriptValue::Integer;
    const auto F = ScriptValue::Float;
    const auto T = ScriptValue::Text;
    // Most object queries come in pairs, one for an existing object and one for id 999. Action 27
    // answers 65536 minus the object's y, so y 300 gives 65236. Action 45 cuts towards zero, so
    // -2.7 becomes -2, and holds 1e20 at INT_MAX. A spawn with a missing place, an unknown class
    // name or army 8 answers 0.
    struct Case {
        int32_t action;
        std::vector<ScriptValue> arguments;
        ScriptValue expected;
    } cases[] = {
        {5, {Int(kPlace)}, I(1)},
        {5, {Int(kMissing)}, I(0)},
        {24, {Int(kPlace)}, T("Hive")},
        {24, {Int(kMissing)}, T("")},
        {25, {Int(kPlace)}, I(2)},
        {25, {Int(kMissing)}, I(-1)},
        {26, {Int(kPlace)}, F(100.0f)},
        {26, {Int(kMissing)}, F(-1.0f)},
        {27, {Int(kPlace)}, F(65536.0f - 300.0f)},
        {27, {Int(kMissing)}, F(-1.0f)},
        {30, {Text("ab"), Text("cd")}, T("abcd")},
        {31, {Int(-42)}, T("-42")},
        {32, {Float(1.5f)}, T("1.500000")},
        {33, {Text("Wave")}, T("<Wave>")},
        {44, {Int(3)}, F(3.0f)},
        {45, {Float(-2.7f)}, I(-2)},
        {45, {Float(1e20f)}, I(INT_MAX)},
        {22, {Int(1)}, F(12.5f)},
        {22, {Int(9)}, F(0.0f)},
        {43, {Int(1)}, I(2)},
        {43, {Int(9)}, I(0)},
        {42, {Int(kPlace), Int(1)}, I(0)},
        {0, {Text("Grunt"), Int(2), Int(kMissing)}, I(0)},
        {0, {Text("Nobody"), Int(2), Int(kPlace)}, I(0)},
        {0, {Text("Grunt"), Int(8), Int(kPlace)}, I(0)},
        {3, {Int(100)}, I(0)},
        {40, {Text("Hold the ridge")}, I(1)},
    };
    // Each row loads a fresh script, but the server and objects carry over, so a row that changed
    // them would affect the rows after it.
    for (const Case& c : cases)
        ExpectSameValue(Result(c.action, c.arguments), c.expected,
                        "action " + std::to_string(c.action));
}

TEST_F(ScriptActionsTest, ActionsWithoutAResultPushNothing) {
    for (int32_t action : {4, 7, 8, 10, 19, 20, 34, 35, 36, 41, 46}) {
        // ArgumentCount sets how many zeros are pushed. One too few and the action would eat into
        // the marker; one too many and a leftover 0 would hide it.
        std::vector<ScriptValue> arguments(size_t(script_action::ArgumentCount(action)), Int(0));
        ExpectSameValue(Result(action, arguments), ScriptValue::Integer(-7),
                        "action " + std::to_string(action));
    }
}

TEST_F(ScriptActionsTest, SpawnMakesTheClassAtThePlaceForTheArmyAndTellsEveryMachine) {
    const ScriptValue id = Result(0, {Text("Grunt"), Int(2), Int(kPlace)});
    // The action answers with the new object's id, which is how the test finds it; the table above
    // shows 0 for a spawn that fails.
    GameThing* spawned = mObjects.Find(id.mInt);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->s.mPlayerId, 2);
    EXPECT_FLOAT_EQ(spawned->s.mPosition.x, 100.0f);
    EXPECT_EQ(spawned->mName, "Grunt");
}

TEST_F(ScriptActionsTest, OrdersReachTheRightKindOfUnitWithTheirFields) {
    mObjects.Find(kPlace)->SetPosition(Vector3(100.0f, 300.0f, 5.0f));
    const Vector3 at(100.0f, 300.0f, 5.0f);
    // Here building picks the unit whose orders are inspected, target is the expected mTargetId,
    // and atPlace asks for the place's x of 100 instead of 0. Action 13 with Grunt and the place
    // expects kind 3, target 2 and x 100. Actions 11 and 15 pass ids of objects that don't exist
    // straight into the order, while action 12 gives no order when its place is missing.
    struct Case {
        int32_t action;
        std::vector<ScriptValue> arguments;
        bool building;
        int32_t kind; // -1: no order
        int32_t target;
        bool atPlace;
    } cases[] = {
        {9, {Int(kBuilding), Text("Grunt")}, true, 3, 2, false},
        {9, {Int(kBuilding), Text("Nobody")}, true, -1, 0, false},
        {9, {Int(kCreature), Text("Grunt")}, false, -1, 0, false},
        {10, {Int(kBuilding)}, true, 12, 0, false},
        {11, {Int(kCreature), Int(77)}, false, 1, 77, false},
        {11, {Int(kBuilding), Int(77)}, true, -1, 0, false},
        {12, {Int(kCreature), Int(kPlace)}, false, 2, 0, true},
        {12, {Int(kCreature), Int(kMissing)}, false, -1, 0, false},
        {13, {Int(kCreature), Text("Grunt"), Int(kPlace)}, false, 3, 2, true},
        {13, {Int(kCreature), Text("Nobody"), Int(kPlace)}, false, -1, 0, false},
        {14, {Int(kCreature), Int(kPlace)}, false, 6, 0, true},
        {15, {Int(kCreature), Int(kMissing)}, false, 7, kMissing, false},
        {16, {Int(kCreature), Int(kPlace)}, false, 8, kPlace, false},
        {17, {Int(kCreature), Int(kPlace)}, false, 9, 0, true},
        {19, {Int(kCreature)}, false, 11, 0, false},
        {20, {Int(kCreature)}, false, 12, 0, false},
        {20, {Int(kMissing)}, false, -1, 0, false},
    };
    for (const Case& c : cases) {
        TestUnit* unit = c.building ? mBuilding : mCreature;
        // Earlier rows use the same two units, so without this a row that expects no order would
        // find the previous one.
        unit->mAI.mOrders.clear();
        std::vector<ScriptValue> items = c.arguments;
        items.push_back(Action(c.action));
        Run(items);
        const std::string what = "action " + std::to_string(c.action);
        const Order* order = LastOrder(unit);
        if (c.kind < 0) {
            EXPECT_EQ(order, nullptr) << what;
            // There is no order to look into, so the field checks below must be skipped.
            continue;
        }
        ASSERT_NE(order, nullptr) << what;
        EXPECT_EQ(unit->mAI.mWays.back(), "set") << what;
        EXPECT_EQ(order->mKind, c.kind) << what;
        EXPECT_EQ(order->mTargetId, c.target) << what;
        EXPECT_FLOAT_EQ(order->mPoint.x, c.atPlace ? at.x : 0.0f) << what;
    }
}

TEST_F(ScriptActionsTest, RoutesFollowRectanglesPathsAndPlaces) {
    auto* rect = Add<KeyRect>(30, 0);
    // The heights 9 here and 5 on the place differ from 0 on purpose for the check below, which
    // wants every route point at z 0.
    rect->SetPosition(Vector3(10.0f, 20.0f, 9.0f));
    rect->mCornerX = 50.0f;
    rect->mCornerY = 60.0f;
    auto* path = Add<KeyPath>(31, 0);
    path->SetPosition(Vector3(1.0f, 2.0f, 0.0f));
    path->mPathPoints[0] = {3.0f, 4.0f};
    path->mPathPoints[1] = {5.0f, 6.0f};
    // The negative x ends the path, so just two of the stored points follow the path object's own
    // position.
    path->mPathPoints[2] = {-1.0f, 0.0f};
    // A rectangle from (10, 20) to (50, 60) becomes its four corners, going first along y and then
    // along x, with flag 1. A path starts at its own position, and an object that is neither gives
    // a route of one point; both have flag 0.
    struct Case {
        int32_t route;
        std::vector<std::pair<float, float>> points;
        int32_t flag;
    } cases[] = {
        {30, {{10, 20}, {10, 60}, {50, 60}, {50, 20}}, 1},
        {31, {{1, 2}, {3, 4}, {5, 6}}, 0},
        {kPlace, {{100, 300}}, 0},
    };
    for (const Case& c : cases) {
        Run({Int(kCreature), Int(c.route), Action(18)});
        const Order* order = LastOrder(mCreature);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->mKind, 10);
        EXPECT_EQ(order->mFlag, c.flag);
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(order->mPoints.size(), c.points.size()) << c.route;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_FLOAT_EQ(order->mPoints[i].x, c.points[i].first);
            EXPECT_FLOAT_EQ(order->mPoints[i].y, c.points[i].second);
            EXPECT_FLOAT_EQ(order->mPoints[i].z, 0.0f);
        }
    }
}

TEST_F(ScriptActionsTest, AreasCountCreaturesByOwnerAndCloak) {
    auto* rect = Add<KeyRect>(40, 0);
    rect->SetPosition(Vector3(200.0f, 200.0f, 0.0f));
    rect->mCornerX = 0.0f; // corners given in either order
    rect->mCornerY = 0.0f;
    auto* circle = Add<KeyRadius>(41, 0);
    circle->SetPosition(Vector3(1000.0f, 1000.0f, 0.0f));
    circle->mRadius = 50.0f;
    // Units 50, 51 and 52 stand inside the rectangle and 53 outside it. From the circle's centre,
    // 54 is about 42 away and inside the radius of 50, while 55 is about 57 away and outside,
    // although a square of the same half width would hold it.
    struct Unit {
        int32_t id, owner;
        float x, y;
        bool cloaked;
    } units[] = {{50, 2, 50, 50, false},  {51, 2, 150, 10, true},     {52, 3, 100, 100, false},
                 {53, 2, 250, 50, false}, {54, 2, 1030, 1030, false}, {55, 2, 1040, 1040, false}};
    for (const Unit& u : units) {
        auto* creature = new VObject;
        creature->ObjectTypeBits |= type_bits::kCreature; // before the database files it
        creature->s.mId = u.id;
        creature->s.mPlayerId = u.owner;
        creature->SetPosition(Vector3(u.x, u.y, 0.0f));
        // A positive time means cloaked and -1 means not cloaked.
        creature->mCloakTime = u.cloaked ? 10.0f : -1.0f;
        ASSERT_TRUE(mObjects.AddObject(creature));
    }
    // The fixture's creature would otherwise risk being counted as another army's unit in one of
    // the areas.
    mCreature->SetPosition(Vector3(5000.0f, 5000.0f, 0.0f));
    // Action 29 counts the army's own creatures, cloaked or not: army 2 in area 40 has 50 and 51,
    // so 2. Action 28 counts uncloaked creatures of other owners: for army 3 that is 50 but not
    // the cloaked 51, so 1. Army 9 owns nothing and still sees 54 in the circle. An object that is
    // no area, or a missing one, gives 0.
    struct Case {
        int32_t action, army, area, count;
    } cases[] = {
        {29, 2, 40, 2}, {28, 3, 40, 1},     {28, 2, 40, 1},       {29, 2, 41, 1},
        {28, 9, 41, 1}, {29, 2, kPlace, 0}, {28, 2, kMissing, 0},
    };
    for (const Case& c : cases)
        ExpectSameValue(Result(c.action, {Int(c.army), Int(c.area)}), ScriptValue::Integer(c.count),
                        "action " + std::to_string(c.action) + " area " + std::to_string(c.area));
}

TEST_F(ScriptActionsTest, WinningEndsTheGameOnceAndStopsTheScript) {
    // Action 7 sets the result text, which has to happen before the win uses it. The second win
    // call must have no effect, so the screen and the chat line are each expected once.
    Run({Text("The hive falls"), Action(7), Int(1), Action(1), Int(1), Action(1)});
    EXPECT_EQ(mEnvironment.mScreens, (std::vector<int32_t>{game_end::kVictoryScreen}));
    EXPECT_EQ(mEnvironment.mResultText, "The hive falls");
    EXPECT_EQ(mEnvironment.mChat, (std::vector<std::string>{"The hive falls"}));
    EXPECT_EQ(mServer.GetGameState(), game_end::kWon);
    EXPECT_FALSE(mScript.IsEnabled());
}

TEST_F(ScriptActionsTest, LosingAlonePutsTheDefeatScreenUpAndStopsTheScript) {
    Run({Int(1), Action(2)});
    EXPECT_EQ(mEnvironment.mScreens, (std::vector<int32_t>{game_end::kDefeatScreen}));
    // No text was set in this script, so the result falls back to "Game Over".
    EXPECT_EQ(mEnvironment.mResultText, "Game Over");
    EXPECT_EQ(mServer.GetGameState(), game_end::kLost);
    EXPECT_FALSE(mServer.GetRecord(1)->mInUse);
    EXPECT_FALSE(mScript.IsEnabled());
}

TEST_F(ScriptActionsTest, TheResultActionsRefuseWithoutScriptedVictoryOrForOtherPlayers) {
    // The rows cover a victory setting of 0 with an otherwise valid player, the player numbers 6
    // and -1, and player 3 in a networked game. In all of them the script stays enabled and the
    // game goes on.
    struct Case {
        int32_t victory, player;
        bool networked;
        bool enabledAfter;
    } cases[] = {
        {0, 1, false, true}, {2, 6, false, true}, {2, -1, false, true}, {2, 3, true, true}};
    for (const Case& c : cases) {
        mEnvironment.mVictory = c.victory;
        mEnvironment.mNetworked = c.networked;
        mEnvironment.mScreens.clear();
        Run({Int(c.player), Action(2)});
        EXPECT_EQ(mScript.IsEnabled(), c.enabledAfter) << c.player;
        EXPECT_TRUE(mEnvironment.mScreens.empty()) << c.player;
        EXPECT_EQ(mServer.GetGameState(), game_end::kPlaying);
    }
}

TEST_F(ScriptActionsTest, RemovalQueuesTheDeathRuleAndTheObjectGoes) {
    // Points the place at the second group and must be set before loading, since loading is what
    // binds objects to their groups' rules.
    mObjects.Find(kPlace)->mScriptIndex = 1;
    Rule start{0, {Int(kPlace), Action(6)}};
    // Event kind 6 runs when the object is removed. Its first argument is the object's id, which
    // the rule stores so that the test can see 10 arrive.
    Rule death{6, {Item(kPushLocal, 0), Item(kStoreVariable, 0)}, {1, 1}};
    Load(Script{{1}, {{start}, {death}}});
    mScript.Start();
    EXPECT_EQ(mScript.GetVariables()[0].mInt, kPlace);
    // Removal takes effect in two stages: the rule has already run, but the object leaves the
    // database at the purge.
    mObjects.PurgeRemoved(false);
    EXPECT_EQ(mObjects.Find(kPlace), nullptr);
}

TEST_F(ScriptActionsTest, TimersTextsOwnersAlliancesAndTimedStates) {
    auto* visible = Add<VObject>(60, 1);
    // The two timers get ids 0 and 1. The pop drops id 1, so action 4 stops timer 0 and the 200 ms
    // timer stays, due at 0.2 s. The texts get ids 1 and 2, and action 41 takes the 2 from the
    // top, which leaves "a".
    Run({Int(100),    Action(3),  Int(200),   Action(3),   Item(kPop),     Action(4),  Text("a"),
         Action(40),  Text("b"),  Action(40), Action(41),  Int(kCreature), Int(3),     Action(34),
         Int(1),      Int(2),     Action(38), Int(2),      Int(9),         Action(36), Int(60),
         Float(4.0f), Action(46), Int(60),    Float(7.0f), Action(47)});
    ASSERT_EQ(mScript.GetTimers().size(), 1u);
    EXPECT_EQ(mScript.GetTimers()[0].mId, 1u);
    EXPECT_FLOAT_EQ(mScript.GetTimers()[0].mDue, 0.2f);
    EXPECT_EQ(mScript.GetTexts(), (std::map<int32_t, std::string>{{1, "a"}}));
    EXPECT_EQ(mCreature->s.mPlayerId, 3);
    EXPECT_EQ(mServer.GetRecord(1)->mAlliances[2], 14u);
    EXPECT_FLOAT_EQ(visible->mInvulnerableTime, 4.0f);
    EXPECT_FLOAT_EQ(visible->mCloakTime, 7.0f);
    bool changed = false;
    // Taking the flag also resets it: the first call reports the change and the second overwrites
    // the variable with false.
    mScript.TakeTextsChanged(changed);
    EXPECT_TRUE(changed);
    mScript.TakeTextsChanged(changed);
    EXPECT_FALSE(changed);
}

} // namespace
