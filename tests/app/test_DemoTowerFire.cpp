// A gun tower of the demo in the real program, on the real terrain: army 2's tower on the
// western approach turns toward an army-1 creature that comes near and fires its shots at it.

#include "app/Application.h"
#include "platform/Ticks.h"
#include "server/ServerFront.h"
#include "tests/app/GameRunFixture.h"
#include "units/GunTower.h"
#include "units/Projectile.h"
#include "world/ObjectDatabase.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr int32_t kTowerId = 125; // at (4060, 1240), facing west

class DemoTowerFire : public GameRunFixture {
protected:
    // The stepped clock is switched on through a free function, not through the fixture, so it is
    // switched off here, which also runs when an ASSERT leaves the test body early.
    void TearDown() override {
        platform::SetSteppedTicksForTesting(false);
        GameRunFixture::TearDown();
    }
};

} // namespace

TEST_F(DemoTowerFire, TheTowerTurnsToAnIntruderAndFiresAtIt) {
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models", options);
    // The command line below loads first.kav, so the demo scenario gets that name; this copy has
    // no overwrite option and throws if first.kav already exists.
    fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
    platform::SetSteppedTicksForTesting(true);
    const Vector3 at(3850.0f, 1480.0f, 0.0f);
    int frames = 0;
    int32_t intruder = 0;
    bool fired = false;
    float angle = 0.0f, towards = 0.0f;
    Run(
        "window kav=first.kav",
        [&](uint32_t) {
            platform::AdvanceTicksForTesting(50);
            Application& app = gApplication;
            if (!app.mObjects)
                return;
            if (++frames == 5)
                if (GameThing* spawned = SpawnForArmy(1, String("CAA"), &at, true))
                    intruder = spawned->s.mId;
            auto* tower = dynamic_cast<GunTower*>(app.mObjects->Find(kTowerId));
            const GameThing* target = app.mObjects->Find(intruder);
            // Both angles come from the same frame, and the last pair stays if either object
            // disappears.
            if (tower && target) {
                angle = tower->mTurretAngle;
                const Vector3 d = target->s.mPosition - tower->s.mPosition;
                towards = std::atan2(d.y, d.x);
            }
            // Latched, since a shot may be gone from the world by a later frame.
            for (GameThing* object : app.mObjects->GetAllObjects())
                fired = fired || ShooterOf(*object) == kTowerId;
            if (frames > 300 || fired)
                RequestQuit();
        },
        400);
    ASSERT_NE(intruder, 0);
    // The remainder folds the difference into -pi to pi, so angles on both sides of west still
    // match: 3.1 against -3.1 differ by 6.2, which folds to about -0.08.
    EXPECT_NEAR(std::remainder(angle - towards, 2.0f * 3.14159265f), 0.0f, 0.1f)
        << "the turret faces the intruder";
    EXPECT_TRUE(fired) << "and fires at it";
}
