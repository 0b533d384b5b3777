/*
 * Exercises the object factory by index and by name. The first test pins the size and ends of the
 * class table, and the lookup suite sends a list of names through CreateObjectByName. Two further
 * suites run once per table index, make the object with CreateObject and check its clone or its
 * answer to the second pass. What the parameterised tests create goes straight into a unique_ptr,
 * and a dynamic_cast to PlaceholderName tells placeholders from the other objects.
 */
#include "world/ObjectFactory.h"

#include "WorldTestSupport.h"
#include "world/PlaceholderThing.h"

#include <typeinfo>

namespace {

// Valid indices are 0 to 59, so 60 and -1 are the nearest misses on either side and must give
// null. The names at 0, 13 and 59 also pin the order, since a class inserted ahead of one would
// shift it.
TEST(ObjectFactory, HasSixtyClassesBeforeTheTerminator) {
    EXPECT_EQ(GetClassCount(), 60);
    EXPECT_STREQ(GetClassName(0), "GameThing");
    EXPECT_STREQ(GetClassName(13), "Crawler");
    EXPECT_STREQ(GetClassName(59), "Halo");
    EXPECT_EQ(GetClassName(60), nullptr);
    EXPECT_EQ(GetClassName(-1), nullptr);
    EXPECT_EQ(CreateObject(60), nullptr);
}

struct LookupCase {
    const char* name;
    const char* made; // null: nothing is made
};

class FactoryLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FactoryLookup, NamesMatchWithoutRegardToCase) {
    std::unique_ptr<GameThing> object(CreateObjectByName(GetParam().name));
    if (!GetParam().made) {
        EXPECT_EQ(object, nullptr);
        return;
    }
    ASSERT_NE(object, nullptr);
    // Only a placeholder is asked for its class name here. Any other object must come from a row
    // that expects GameThing, so a row for another class that is not a placeholder would fail.
    if (auto* placeholder = dynamic_cast<PlaceholderName*>(object.get())) {
        EXPECT_STREQ(placeholder->GetClassName(), GetParam().made);
    } else {
        EXPECT_STREQ(GetParam().made, "GameThing");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FactoryLookup,
                         ::testing::Values(LookupCase{"crawler", "Crawler"},
                                           LookupCase{"CRAWLER", "Crawler"},
                                           LookupCase{"gamething", "GameThing"},
                                           LookupCase{"Lightning2Explosion", "Lightning2Explosion"},
                                           LookupCase{"TERMINATOR", nullptr},
                                           LookupCase{"Crawler ", nullptr}, LookupCase{"", nullptr},
                                           LookupCase{nullptr, nullptr}));

// Every class of the factory: a copy is of the same class, with the same class bits and the
// same saved and network records.
class FactoryClone : public ::testing::TestWithParam<int32_t> {};

TEST_P(FactoryClone, CopyKeepsClassBitsAndState) {
    std::unique_ptr<GameThing> original(CreateObject(GetParam()));
    ASSERT_NE(original, nullptr);
    original->s.mId = 77;
    original->s.mPosition = Vector3(5.0f, 6.0f, 7.0f);
    original->s.mDuration = 1.5f;
    original->mName = "Template";
    original->mParentName = GetClassName(GetParam());
    original->mRsrcName = "model";
    original->mScriptIndex = 3;
    std::unique_ptr<GameThing> copy(original->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(*original));
    EXPECT_EQ(copy->ObjectTypeBits, original->ObjectTypeBits);
    EXPECT_EQ(copy->mTypeBits2, original->mTypeBits2);
    EXPECT_EQ(WrittenBy(*copy, MsgWriteState), WrittenBy(*original, MsgWriteState));
    EXPECT_EQ(WrittenBy(*copy, MsgWriteNetworkState), WrittenBy(*original, MsgWriteNetworkState));
    if (auto* placeholder = dynamic_cast<PlaceholderName*>(original.get())) {
        // The reference cast throws if the copy is no placeholder, so the test fails there instead
        // of reading through null.
        EXPECT_STREQ(dynamic_cast<PlaceholderName&>(*copy).GetClassName(),
                     placeholder->GetClassName());
    }
}

// Range leaves out its end, so this gives 0 to 59. The class names become test names, which must
// be unique.
INSTANTIATE_TEST_SUITE_P(EveryClass, FactoryClone, ::testing::Range(0, 60),
                         [](const auto& info) { return std::string(GetClassName(info.param)); });

// Every class of the factory that says it does not hear the frame's second pass (the server's
// message 69) answers it with nothing: the pass may go past its objects. A placeholder says so
// whatever it is built on.
class FactorySecondPass : public ::testing::TestWithParam<int32_t> {};

TEST_P(FactorySecondPass, ADeafClassAnswersTheSecondPassWithNothing) {
    std::unique_ptr<GameThing> object(CreateObject(GetParam()));
    ASSERT_NE(object, nullptr);
    if (dynamic_cast<PlaceholderName*>(object.get())) {
        EXPECT_FALSE(object->HearsSecondPass());
    }
    // A class that hears the pass has nothing to prove here and passes.
    if (object->HearsSecondPass())
        return;
    object->s.mId = 77;
    object->s.mPosition = Vector3(5.0f, 6.0f, 7.0f);
    object->s.mDuration = 1.5f;
    EXPECT_TRUE(AnswersSecondPassWithNothing(*object));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, FactorySecondPass, ::testing::Range(0, 60),
                         [](const auto& info) { return std::string(GetClassName(info.param)); });

} // namespace
