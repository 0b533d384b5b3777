// The ground's memo of routes answers only a question the same to the bit, over the same file
// and the same footprints; it keeps the last few and writes over the oldest.

#include "world/TerrainGroundRouteMemo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Question = TerrainGroundRouteMemo::Question;

// The baseline question the tests vary. The static's address is the same on each call, so two
// calls give questions equal to the bit; it also serves as the database pointer, which is an
// address to compare and not an object to use.
Question Asked() {
    static const int routes = 0;
    Question question;
    question.routes = &routes;
    question.from = Vector3(100.0f, 0.0f, 5.0f);
    question.to = Vector3(0.0f, 250.0f, 7.0f);
    question.walkerRadius = 20.0f;
    question.useSetA = true;
    question.fileSerial = 3;
    question.useObstacles = true;
    question.objects = reinterpret_cast<const ObjectDatabase*>(&routes);
    question.revision = 11;
    return question;
}

const std::vector<Vector3> kRoute = {Vector3(250.0f, 40.0f, 6.0f), Vector3(400.0f, 250.0f, 7.0f)};

// The search is kept as not found, yet Recall still returns true: its result says the question was
// known, while the flag says whether a route was found.
TEST(TerrainGroundRouteMemo, AnswersTheSameQuestionWithTheRouteAndWhetherItWasFound) {
    TerrainGroundRouteMemo memo;
    std::vector<Vector3> path;
    bool found = true;
    EXPECT_FALSE(memo.Recall(Asked(), path, found));
    memo.Keep(Asked(), kRoute, false);
    // A leftover point shows that Recall replaces the path and does not append to it.
    path = {Vector3(1.0f, 2.0f, 3.0f)};
    ASSERT_TRUE(memo.Recall(Asked(), path, found));
    EXPECT_FALSE(found);
    ASSERT_EQ(path.size(), kRoute.size());
    for (std::size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ((path[i] - kRoute[i]).LengthSquared(), 0.0f);
}

// Each change touches one field of the question, so a field left out of the comparison fails under
// its own name. The goal at -0 equals the baseline's 0 as a float and differs only in its sign
// bit, so comparing with == would wrongly answer it.
TEST(TerrainGroundRouteMemo, AnythingElseAskedOrSearchedOverIsNotAnswered) {
    static const int otherRoutes = 0;
    const std::pair<const char*, std::function<void(Question&)>> changes[] = {
        {"footprint set", [](Question& q) { q.routes = &otherRoutes; }},
        {"start", [](Question& q) { q.from.x += 0.001f; }},
        {"start's height", [](Question& q) { q.from.z = 6.0f; }},
        {"goal", [](Question& q) { q.to.y -= 0.001f; }},
        {"goal at -0", [](Question& q) { q.to.x = -0.0f; }},
        {"walker", [](Question& q) { q.walkerRadius = 21.0f; }},
        {"polygon set", [](Question& q) { q.useSetA = false; }},
        {"file read again", [](Question& q) { q.fileSerial = 4; }},
        {"obstacles off", [](Question& q) { q.useObstacles = false; }},
        {"other database", [](Question& q) { q.objects = nullptr; }},
        {"building come or gone", [](Question& q) { q.revision = 12; }},
    };
    // A fresh memo for each change keeps the cases apart.
    for (const auto& [name, change] : changes) {
        TerrainGroundRouteMemo memo;
        memo.Keep(Asked(), kRoute, true);
        Question other = Asked();
        change(other);
        std::vector<Vector3> path;
        bool found = false;
        EXPECT_FALSE(memo.Recall(other, path, found)) << name;
    }
}

TEST(TerrainGroundRouteMemo, KeepsTheLastFourAndWritesOverTheOldest) {
    TerrainGroundRouteMemo memo;
    // These questions differ in the start's x alone.
    auto asked = [](int i) {
        Question question = Asked();
        question.from.x = float(i);
        return question;
    };
    // Five routes go into four places, so question 0 is written over. Each route carries its
    // question's number in x, which shows up an answer taken from the wrong place.
    for (int i = 0; i < 5; ++i)
        memo.Keep(asked(i), {Vector3(float(i), 0.0f, 0.0f)}, true);
    std::vector<Vector3> path;
    bool found = false;
    EXPECT_FALSE(memo.Recall(asked(0), path, found));
    for (int i = 1; i < 5; ++i) {
        ASSERT_TRUE(memo.Recall(asked(i), path, found)) << i;
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0].x, float(i));
    }
}

} // namespace
