// The remembered cast answers as dynamic_cast does, for every kind of object and base part,
// however often and in whatever order the kinds come, and with more kinds than it keeps.

#include "ai/KindCast.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Thing {
    virtual ~Thing() = default;
    int mThingValue = 1;
};
struct Store {
    virtual ~Store() = default;
    int mStoreValue = 2;
};
struct Padding {
    virtual ~Padding() = default;
    double mPad[3] = {};
};
struct Walker : Thing, Store {};
struct Runner : Walker {};
struct PaddedWalker : Padding, Thing, Store {};
struct Rock : Thing {};
struct PaddedRock : Padding, Thing {};
// Two Thing parts: each names its own part, and the cast from either finds the one Store.
struct Left : Thing {};
struct Right : Thing {};
struct Twin : Left, Right, Store {};
// Two Store parts: the cast is ambiguous and gives null.
struct StoreA : Store {};
struct StoreB : Store {};
struct Split : Thing, StoreA, StoreB {};

// Two walkers in one: a cast down from a Thing part finds the walker that part belongs to.
struct FirstWalker : Walker {};
struct SecondWalker : Walker {};
struct DoubleWalker : FirstWalker, SecondWalker {};

struct Case {
    std::string name;
    std::shared_ptr<void> owner;
    Thing* part;
};

template <typename T>
Case Make(const std::string& name) {
    auto object = std::make_shared<T>();
    return {name, object, static_cast<Thing*>(object.get())};
}

std::vector<Case> AllKinds() {
    std::vector<Case> cases = {Make<Thing>("Thing"),   Make<Walker>("Walker"),
                               Make<Runner>("Runner"), Make<PaddedWalker>("PaddedWalker"),
                               Make<Rock>("Rock"),     Make<PaddedRock>("PaddedRock"),
                               Make<Split>("Split")};
    auto twin = std::make_shared<Twin>();
    cases.push_back({"Twin by its left part", twin, static_cast<Left*>(twin.get())});
    cases.push_back({"Twin by its right part", twin, static_cast<Right*>(twin.get())});
    return cases;
}

TEST(KindCastTest, AnswersAsTheSearchDoesForEveryKindInAnyOrder) {
    const std::vector<Case> kinds = AllKinds();
    // Several objects of each kind: the answer is the object's own part, not the first one seen.
    std::vector<std::vector<Case>> objects(kinds.size());
    for (int copy = 0; copy < 3; ++copy) {
        const std::vector<Case> more = AllKinds();
        for (std::size_t k = 0; k < more.size(); ++k)
            objects[k].push_back(more[k]);
    }
    for (std::size_t kept : {std::size_t(2), std::size_t(16)}) {
        std::mt19937 random(7);
        KindCast<Store, Thing, 16> roomy;
        KindCast<Store, Thing, 2> crowded; // fewer slots than kinds: kinds are let go and met anew
        for (int ask = 0; ask < 2000; ++ask) {
            const std::size_t k = random() % objects.size();
            const Case& object = objects[k][random() % objects[k].size()];
            Store* const expected = dynamic_cast<Store*>(object.part);
            Store* const got = kept == 2 ? crowded(*object.part) : roomy(*object.part);
            ASSERT_EQ(got, expected) << object.name << ", ask " << ask << ", slots " << kept;
        }
    }
}

TEST(KindCastTest, ACastDownFindsThePartsOwnWalker) {
    DoubleWalker both;
    Walker one;
    Rock rock;
    Thing& first = static_cast<FirstWalker&>(both);
    Thing& second = static_cast<SecondWalker&>(both);
    KindCast<Walker, Thing> cast;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(cast(first), static_cast<Walker*>(static_cast<FirstWalker*>(&both))) << round;
        EXPECT_EQ(cast(second), static_cast<Walker*>(static_cast<SecondWalker*>(&both))) << round;
        EXPECT_EQ(cast(one), &one) << round;
        EXPECT_EQ(cast(rock), nullptr) << round;
    }
}

TEST(KindCastTest, NullAndAmbiguousAnswersStayNullWhenRemembered) {
    KindCast<Store, Thing> cast;
    Rock rock;
    Split split;
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_EQ(cast(rock), nullptr) << ask;
        EXPECT_EQ(cast(static_cast<Thing&>(split)), nullptr) << ask;
    }
    Walker walker;
    for (int ask = 0; ask < 3; ++ask) {
        ASSERT_EQ(cast(walker), static_cast<Store*>(&walker)) << ask;
        EXPECT_EQ(cast(walker)->mStoreValue, 2);
    }
}

} // namespace
