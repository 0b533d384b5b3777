/*
 * Checks when script rules run: on periods, on timers, at the start and from queued events.
 * Loading binds the groups' rules to the level, objects and templates; Process then advances the
 * clock and runs what is due. Rules leave their traces in script variables, which the tests read
 * after each step. Rules are numbered straight through all groups, and events and triggers refer
 * to them by that number.
 */
#include "tests/server/ScriptTestSupport.h"

using namespace script_test;
using namespace script_item;

namespace {

// A rule that counts its runs in variable v and records its first argument in variable v + 1.
Rule Counter(int32_t kind, int32_t v) {
    // Uses two variables, so a script with Counter(kind, 0) must declare at least two. The two
    // local types at the end make room for the event's arguments.
    return Rule{kind,
                {Item(kPushVariable, v), Int(1), Item(kAdd), Item(kStoreVariable, v), Item(kPop),
                 Item(kPushLocal, 0), Item(kStoreVariable, v + 1)},
                {1, 1}};
}

class ScriptEventsTest : public ScriptFixture {
protected:
    int32_t Var(int index) const { return mScript.GetVariables()[size_t(index)].mInt; }
};

TEST_F(ScriptEventsTest, OnePeriodFiresPerCallAndKeepsAFractionOfAPeriod) {
    Load(Script{{1, 1}, {{Counter(1, 0)}}});
    // With a period of 3 s, 7 s holds two whole periods and a third, yet the rule fires once and
    // just the third is kept. Another 2 s brings the sum to about one period and is expected not
    // to fire; 0.7 s more takes it clearly past.
    mScript.Process(7.0f);
    EXPECT_EQ(Var(0), 1);
    EXPECT_NEAR(mScript.GetPeriodAccumulator(), 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(mScript.GetClock(), 7.0f);
    mScript.Process(2.0f);
    EXPECT_EQ(Var(0), 1);
    mScript.Process(0.7f);
    EXPECT_EQ(Var(0), 2);
}

TEST_F(ScriptEventsTest, TimersFireInDueOrderAndThoseDueTogetherInStartOrder) {
    // The start rule starts timers of 500, 0, 500 and 100 ms; the timer rule records the ids.
    Rule start{0,
               {Int(500), Action(3), Item(kPop), Int(0), Action(3), Item(kPop), Int(500), Action(3),
                Item(kPop), Int(100), Action(3)}};
    // Each run turns the variable into ten times itself plus id plus 1, so the digits show the
    // order. Id 1 gives 2, then id 3 gives 24, and ids 0 and 2 make it 241 and 2413.
    Rule timer{2,
               {Item(kPushVariable, 0), Int(10), Item(kMultiply), Item(kPushLocal, 0), Item(kAdd),
                Int(1), Item(kAdd), Item(kStoreVariable, 0)},
               {1}};
    Load(Script{{1}, {{start, timer}}});
    mScript.Start();
    EXPECT_EQ(Var(0), 0); // the 0 ms timer (id 1) waits for the next step's timer pass
    mScript.Process(0.0f);
    EXPECT_EQ(Var(0), 2);
    mScript.Process(0.2f);
    EXPECT_EQ(Var(0), 24);
    mScript.Process(0.4f);
    EXPECT_EQ(Var(0), 2413); // ids 0 and 2, both due at 0.5 s
    EXPECT_TRUE(mScript.GetTimers().empty());
}

TEST_F(ScriptEventsTest, WatchedObjectsGetThePeriodAndRemovedOnesAreDropped) {
    // Group 1 holds the period rule, so objects 7 and 8 become watched at loading. The group must
    // be set before that.
    Add(7, 3)->mScriptIndex = 1;
    Add(8, 3)->mScriptIndex = 1;
    Add(9, 3); // no group: not watched
    Load(Script{{1, 1}, {{}, {Counter(1, 0)}}}, -1);
    EXPECT_EQ(mScript.GetWatched(), (std::vector<uint32_t>{8, 7})); // the database's order
    mScript.Process(3.0f);
    EXPECT_EQ(Var(0), 2);
    mObjects.MarkForRemoval(mObjects.Find(7));
    mObjects.PurgeRemoved(false);
    mScript.Process(3.0f);
    EXPECT_EQ(Var(0), 3);
    // The rule's first argument is the id of the object it runs for.
    EXPECT_EQ(Var(1), 8);
    mScript.WatchObject(8); // already watched
    mScript.WatchObject(9);
    EXPECT_EQ(mScript.GetWatched(), (std::vector<uint32_t>{8, 9}));
    mScript.Process(3.0f); // 9 has no period rule: dropped
    EXPECT_EQ(mScript.GetWatched(), (std::vector<uint32_t>{8}));
}

TEST_F(ScriptEventsTest, BindingGivesObjectsAndTemplatesTheirGroupsRules) {
    auto* unit = Add(5, 2);
    unit->mScriptIndex = 1;
    auto* stranger = Add(6, 2);
    stranger->mScriptIndex = 7; // no such group: logged, binds nothing
    auto* shape = new TestUnit;
    shape->mScriptIndex = 0;
    mObjects.AddTemplate(shape);
    WorldLogCapture log;
    // Group 0 holds rules 0 and 1 and group 1 holds rules 2 and 3, so the unit's kind 5 maps to 2
    // and kind 3 to 3. A kind without a rule gives -1. No rule here is of the period kind, so
    // nothing is watched.
    Load(Script{{1, 1}, {{Counter(0, 0), Counter(6, 0)}, {Counter(5, 0), Counter(3, 0)}}}, 0);
    EXPECT_EQ(unit->GetTriggerId(5), 2);
    EXPECT_EQ(unit->GetTriggerId(3), 3);
    EXPECT_EQ(unit->GetTriggerId(0), -1);
    EXPECT_EQ(stranger->GetTriggerId(5), -1);
    EXPECT_TRUE(log.Contains("names the script group 7"));
    EXPECT_EQ(shape->GetTriggerId(0), 0);
    EXPECT_EQ(shape->GetTriggerId(6), 1);
    EXPECT_TRUE(mScript.GetWatched().empty());
    EXPECT_EQ(mScript.GetLevelTrigger(0), 0);
    EXPECT_EQ(mScript.GetLevelTrigger(6), 1);
    EXPECT_EQ(mScript.GetLevelTrigger(5), -1);
}

TEST_F(ScriptEventsTest, TheLevelsLaterRuleOfAKindWinsAndAMissingLevelGroupBindsNothing) {
    ASSERT_TRUE(Read(Script{{1, 1}, {{Counter(0, 0), Counter(0, 0)}}}, 0));
    // Both rules are of kind 0, and the second, number 1, replaces the first.
    EXPECT_EQ(mScript.GetLevelTrigger(0), 1);
    WorldLogCapture log;
    ASSERT_TRUE(Read(Script{{1, 1}, {{Counter(0, 0)}}}, 3));
    EXPECT_EQ(mScript.GetLevelTrigger(0), -1);
    EXPECT_TRUE(log.Contains("level's script group 3"));
}

TEST_F(ScriptEventsTest, StartRunsTheLevelsRuleThenEachObjectsAndEventsWaitForAttach) {
    Add(4, 1)->mScriptIndex = 1;
    ASSERT_TRUE(Read(Script{{1, 1}, {{Counter(0, 0)}, {Counter(0, 0)}}}, 0));
    // Queued before Attach, this event is kept by Process and runs later.
    mScript.QueueEvent(0, 0, 0, 0);
    mScript.Process(1.0f);
    EXPECT_EQ(mScript.GetQueue().size(), 1u); // not attached: nothing runs
    mScript.Attach(&mGame);
    mScript.Start();
    // Three runs add up here: the level's rule, the rule of object 4 and the event queued earlier.
    EXPECT_EQ(Var(0), 3);
    EXPECT_TRUE(mScript.GetQueue().empty());
}

TEST_F(ScriptEventsTest, ADisabledScriptDrainsItsEventsWithoutRunningThem) {
    Load(Script{{1, 1}, {{Counter(0, 0), Rule{2, {Int(1), Action(1)}}}}});
    // Rule 1 wins the game, which disables the script before the second event gets its turn. That
    // event is still taken off the queue, but the counter stays at 0.
    mScript.QueueEvent(1, 2, 0, 0);
    mScript.QueueEvent(0, 0, 0, 0);
    mScript.Process(0.0f);
    EXPECT_FALSE(mScript.IsEnabled());
    EXPECT_EQ(Var(0), 0);
    EXPECT_TRUE(mScript.GetQueue().empty());
}

TEST_F(ScriptEventsTest, AnEventForARuleThatDoesNotExistIsLoggedAndDropped) {
    Load(Script{{1, 1}, {{Counter(0, 0)}}});
    WorldLogCapture log;
    mScript.QueueEvent(12, 5, 1, 2);
    mScript.Process(0.0f);
    EXPECT_TRUE(log.Contains("rule 12, which does not exist"));
}

} // namespace
