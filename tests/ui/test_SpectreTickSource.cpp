// The camera clock can read another tick source than the environment's (a scripted run's
// stepped frames): the camera then moves by that source's steps, however many real ticks go by,
// and a change of source never turns the gap between two unrelated counts into a leap.

#include "tests/ui/SpectreTestSupport.h"

namespace {

uint32_t gSourceTicks = 0;
uint32_t SourceTicks() {
    return gSourceTicks;
}

class SpectreTickSourceTest : public SpectreTest {
protected:
    SpectreTickSourceTest() { Spectre::SetCameraMode(1); }
    ~SpectreTickSourceTest() override { Spectre::SetTickSource(nullptr); }

    // A camera that creeps ahead (+x), below the speeds that ramp up.
    std::unique_ptr<Spectre> MakeCreepingCamera() {
        auto spectre = MakeCamera(Vector3(3000, 3000, 300));
        spectre->mForwardSpeed = 1.0f;
        return spectre;
    }
    // How far such a camera goes in a second of the environment's ticks.
    float CreepPerSecond() {
        Spectre::SetTickSource(nullptr);
        auto spectre = MakeCreepingCamera();
        return Step(*spectre, 0, 1000);
    }
    // One camera step in which the source moves on by `sourceMs` and the environment's
    // ticks by `environmentMs`; how far the camera went.
    float Step(Spectre& spectre, uint32_t sourceMs, uint32_t environmentMs) {
        const float before = spectre.s.mPosition.x;
        gSourceTicks += sourceMs;
        mEnvironment.mTicks += environmentMs;
        spectre.Update();
        return spectre.s.mPosition.x - before;
    }
};

TEST_F(SpectreTickSourceTest, TheCameraMovesByTheSourcesStepsWhateverTheEnvironmentsTicksDo) {
    const float perSecond = CreepPerSecond();
    ASSERT_GT(perSecond, 0.5f);
    gSourceTicks = 40000;
    Spectre::SetTickSource(&SourceTicks);
    auto spectre = MakeCreepingCamera();
    const uint32_t environmentSteps[] = {0, 5000, 17, 250000, 1};
    for (uint32_t environmentMs : environmentSteps)
        EXPECT_NEAR(Step(*spectre, 200, environmentMs), 0.2f * perSecond, 1e-3f)
            << "with " << environmentMs << " environment ms";
}

TEST_F(SpectreTickSourceTest, ACameraTakesNoLeapWhenTheTickSourceChanges) {
    const float perSecond = CreepPerSecond();
    ASSERT_GT(perSecond, 0.5f);
    struct Case {
        const char* what;
        uint32_t sourceStart;
    } cases[] = {{"a source far behind the environment's ticks", 5},
                 {"a source far ahead of them", 90000000},
                 {"a source a little behind", 999990}};
    for (const Case& c : cases) {
        mEnvironment.mTicks = 1000000;
        Spectre::SetTickSource(nullptr);
        auto spectre = MakeCreepingCamera();
        EXPECT_NEAR(Step(*spectre, 0, 100), 0.1f * perSecond, 1e-3f) << c.what;

        gSourceTicks = c.sourceStart;
        Spectre::SetTickSource(&SourceTicks);
        EXPECT_EQ(Step(*spectre, 0, 100), 0.0f) << "the step the source was changed in: " << c.what;
        EXPECT_NEAR(Step(*spectre, 300, 7000), 0.3f * perSecond, 1e-3f) << c.what;

        Spectre::SetTickSource(nullptr); // and back to the environment's ticks
        EXPECT_EQ(Step(*spectre, 500, 0), 0.0f) << "back from " << c.what;
        EXPECT_NEAR(Step(*spectre, 500, 100), 0.1f * perSecond, 1e-3f) << "back from " << c.what;
    }
}

} // namespace
