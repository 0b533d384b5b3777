// The links every object reads many times a tick: what was installed, and the stand-in again
// once null is installed.
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

namespace {

template <typename Link>
void ExpectInstalledThenStandIn(Link& (*get)(), void (*set)(Link*), Link& installed) {
    Link* const before = &get();
    set(nullptr);
    Link* const standIn = &get();
    EXPECT_NE(standIn, &installed);
    set(&installed);
    EXPECT_EQ(&get(), &installed);
    set(nullptr);
    EXPECT_EQ(&get(), standIn);
    set(before == standIn ? nullptr : before);
}

TEST(WorldLinks, EachReadsWhatWasInstalledAndItsStandInOnceNullIs) {
    WorldGame game;
    ExpectInstalledThenStandIn<WorldGame>(GetWorldGame, SetWorldGame, game);
    WorldGround ground;
    ExpectInstalledThenStandIn<const WorldGround>(GetWorldGround, SetWorldGround, ground);
    StandaloneServerFront front;
    ExpectInstalledThenStandIn<WorldServerFront>(GetServerFront, SetServerFront, front);
    WorldShell shell;
    ExpectInstalledThenStandIn<WorldShell>(GetWorldShell, SetWorldShell, shell);
}

} // namespace
