// The scenario script's stack machine and its event drain.

#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"
#include "server/ScriptStandaloneGame.h"
#include "world/ObjectDatabase.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace {

using namespace script_item;

// Level rules of the given kinds, each of the items (kind, operand) given; no variables.
std::string
Section(const std::vector<std::pair<int32_t, std::vector<std::pair<uint32_t, int32_t>>>>& rules) {
    // The two size words carry the same number, so one rule gives 0, 1, 1, 1.
    std::vector<uint32_t> words = {0, 1, uint32_t(rules.size()), uint32_t(rules.size())};
    for (const auto& [kind, items] : rules) {
        // The last header word counts items, not words: {kPushInt, 3} is one item here although it
        // takes two words below.
        words.insert(words.end(), {uint32_t(kind), 1, 1, uint32_t(items.size())});
        for (const auto& [item, operand] : items) {
            // An operand is written only after an item that OperandOf classes as Integer. For
            // other items the 0 in the caller's list is a filler and is dropped.
            words.push_back(item);
            if (OperandOf(item) == Operand::Integer)
                words.push_back(uint32_t(operand));
        }
    }
    // The length is passed explicitly because the words hold zero bytes, which would end a C
    // string early. Bytes stay in the host's order.
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

struct ScriptBench {
    explicit ScriptBench(const std::string& section) {
        std::istringstream in(section);
        script.Read(in, 0);
        script.Attach(&game);
    }
    // Declaration order matters: game is built on objects, and script is attached to game, so each
    // outlives what refers to it.
    ObjectDatabase objects;
    ScriptStandaloneGame game{objects};
    ScenarioScript script;
};

// A count-down loop of 10 items a turn, 9,000 turns: integer arithmetic, locals and jumps.
void BM_StackMachineLoop(benchmark::State& state) {
    constexpr int32_t kTurns = 9000;
    // Jump operands are item indices, not word offsets. Item 3 reloads the counter and tests it
    // against 0; items 7 to 11 subtract 1 and store it; item 12 returns to 3. Target 13 is one
    // past the last item, which ends the rule.
    ScriptBench bench(Section({{0,
                                {{kPushInt, kTurns},
                                 {kStoreLocal, 0},
                                 {kPop, 0},
                                 {kPushLocal, 0},
                                 {kPushInt, 0},
                                 {kGreater, 0},
                                 {kJumpIfFalse, 13},
                                 {kPushLocal, 0},
                                 {kPushInt, 1},
                                 {kSubtract, 0},
                                 {kStoreLocal, 0},
                                 {kPop, 0},
                                 {kJump, 3}}}}));
    for (auto _ : state)
        bench.script.RunRule({0, {0, 0}, 0});
    // Three items set the counter, each turn runs items 3 to 12, and the last, failing test runs
    // items 3 to 6: 3 + 90000 + 4 = 90007 items an iteration.
    state.counters["items"] = benchmark::Counter(double(state.iterations()) * (3 + kTurns * 10 + 4),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StackMachineLoop);

// A thousand queued collision events of a short rule, drained by one step.
void BM_EventDrain(benchmark::State& state) {
    // The rule's kind, 4, matches the second argument of QueueEvent below. The final pop discards
    // the comparison's result, leaving the stack as it was found.
    ScriptBench bench(Section({{4,
                                {{kPushLocal, 0},
                                 {kPushLocal, 1},
                                 {kAdd, 0},
                                 {kPushInt, 3},
                                 {kGreater, 0},
                                 {kPop, 0}}}}));
    // Queueing is timed along with the drain, so the rates cover both.
    for (auto _ : state) {
        for (int32_t i = 0; i < 1000; ++i)
            bench.script.QueueEvent(0, 4, i, i + 1);
        bench.script.Process(0.0f);
    }
    state.counters["events"] =
        benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    // 1000 events times the rule's 6 items.
    state.counters["items"] =
        benchmark::Counter(double(state.iterations()) * 6000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EventDrain);

} // namespace

// Supplies main for the whole program. A second one in another linked file would be a duplicate
// definition.
BENCHMARK_MAIN();
