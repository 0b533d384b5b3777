#include "world/FetchObject.h"

#include "world/Actor.h"
#include "world/Mover.h"
#include "world/VObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

// Only lines wholly inside the span count: one byte of a line outside it keeps the line.
TEST(FetchObjectTest, LinesWithinASpanAreThoseItCoversWhole) {
    struct Case {
        std::size_t begin, end;
        std::uint64_t lines;
    };
    const Case cases[] = {
        {0, 0, 0},      {0, 63, 0},          {0, 64, 0b1},
        {1, 128, 0b10}, {64, 192, 0b110},    {130, 300, 0b1000},
        {128, 191, 0},  {576, 648, 1u << 9}, {0, 64 * 64, ~std::uint64_t(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesWithin(c.begin, c.end), c.lines) << c.begin << ".." << c.end;
}

// The lines a creature's tick leaves out hold nothing it reads: its position and filing, its
// collision shortcut and colliders' link, and its visible state and timers lie on other lines.
TEST(FetchObjectTest, ATicksColdLinesHoldNoneOfWhatATickReads) {
    const std::uint64_t cold = VObject::TickColdLines();
    EXPECT_NE(cold, 0u);
    VObject object;
    const auto line = [&](const void* field) {
        return (reinterpret_cast<const std::byte*>(field) -
                reinterpret_cast<const std::byte*>(&object)) /
               64;
    };
    for (const void* field :
         {static_cast<const void*>(&object.s), static_cast<const void*>(&object.mFiling),
          static_cast<const void*>(&object.GetCollisionShortcut()),
          object.GetListLinkAddress(ObjectListKind::Colliders),
          static_cast<const void*>(&object.vs.mOrientation),
          static_cast<const void*>(&object.vs.mCurHitPoints),
          static_cast<const void*>(&object.mCloakTime), static_cast<const void*>(&object.mVisible),
          static_cast<const void*>(&object.mAnimClock)})
        EXPECT_FALSE(cold >> line(field) & 1) << "line " << line(field);
}

// A contact reads a mover's orientation, and its velocity and mass, each part from one line: the
// collision pass asks for each part by its address, one line a part.
TEST(FetchObjectTest, WhatAContactReadsOfAMoverLiesOnOneLineAPart) {
    const Mover mover;
    struct Part {
        const char* name;
        const void* at;
        std::size_t size;
    };
    const Part parts[] = {
        {"orientation", &mover.vs.mOrientation, sizeof(mover.vs.mOrientation)},
        {"velocity and mass", &mover.ms.mVelocity,
         sizeof(mover.ms.mVelocity) + sizeof(mover.ms.mMass)},
    };
    for (const Part& part : parts) {
        const auto offset = std::size_t(reinterpret_cast<const std::byte*>(part.at) -
                                        reinterpret_cast<const std::byte*>(&mover));
        EXPECT_LE(offset % 64 + part.size, 64u) << part.name << " at " << offset;
    }
}

// A contact of two units of one side asks whether each drives and to where: both lie on one
// line, which the collision pass asks for by the first's address.
TEST(FetchObjectTest, WhatAContactReadsOfAnActorsDriveLiesOnOneLine) {
    const Actor actor;
    const auto offset = [&](const void* field) {
        return std::size_t(reinterpret_cast<const std::byte*>(field) -
                           reinterpret_cast<const std::byte*>(&actor));
    };
    const std::size_t first = offset(&actor.mDriveToActive);
    const std::size_t last = offset(&actor.mDriveToPosition.y) + sizeof(float) - 1;
    EXPECT_EQ(first / 64, last / 64) << "drive from " << first << " to " << last;
}

} // namespace
