/*
 * Saves a camera to a string, loads it into a second database and checks that nothing is lost. The
 * class must be registered before the factory can make one, which the fixture does, and each
 * database gets a template before cameras are cloned or loaded. Values tied to the session, such
 * as the tick deadline, must come back relative to the new one.
 */
#include "tests/ui/SpectreTestSupport.h"
#include "world/ObjectFactory.h"

#include <sstream>

namespace {

class SpectreSaveTest : public SpectreTest {
protected:
    SpectreSaveTest() { Spectre::RegisterClass(); }
    // The maker is shared by the whole program, so it is cleared here to keep it from reaching
    // later tests.
    ~SpectreSaveTest() override { SetClassMaker("Spectre", nullptr); }

    static void AddSpectreTemplate(ObjectDatabase& objects) {
        GameThing* made = CreateObjectByName("Spectre");
        made->mName = "Spectre";
        objects.AddTemplate(made);
    }
    static std::string Saved(ObjectDatabase& objects) {
        std::ostringstream file(std::ios::binary);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(objects.SaveObjects(file));
        return file.str();
    }
};

TEST_F(SpectreSaveTest, FactoryMakesTheViewpointOnceRegistered) {
    // The lower-case name finds the same maker, so the lookup ignores case.
    std::unique_ptr<GameThing> made(CreateObjectByName("spectre"));
    EXPECT_NE(dynamic_cast<Spectre*>(made.get()), nullptr);
    SetClassMaker("Spectre", nullptr);
    std::unique_ptr<GameThing> placeholder(CreateObjectByName("Spectre"));
    EXPECT_EQ(dynamic_cast<Spectre*>(placeholder.get()), nullptr);
    EXPECT_FALSE(SetClassMaker("NoSuchClass", nullptr));
}

TEST_F(SpectreSaveTest, SavedViewpointLoadsBackByteForByte) {
    AddSpectreTemplate(mObjects);
    auto* spectre = static_cast<Spectre*>(mObjects.GetTemplateAt(0)->Clone());
    spectre->s.mId = 40;
    spectre->s.mPlayerId = 1;
    spectre->mName = "Spectre";
    spectre->mPitchSpeed = 0.7f;
    spectre->mViewDistance = 321.0f;
    spectre->mFollowing = 1;
    spectre->mFollowedId = 12;
    spectre->mRecordA = Vector3(1, 2, 3);
    spectre->mRecordB = Vector3(-4, 5, 6);
    spectre->mAutoMode = 0;
    spectre->DelayAutoStep(2500);
    spectre->mStore.mStored[2] = 75.5f;
    spectre->SetPlacement(Vector3(900, 800, 250), Quat());
    ASSERT_TRUE(mObjects.AddObject(spectre));
    mObjects.UpdateNextId();
    const std::string saved = Saved(mObjects);

    mEnvironment.mTicks += 60000; // loaded in another session, a minute of uptime later
    ObjectDatabase loaded;
    AddSpectreTemplate(loaded);
    std::istringstream file(saved, std::ios::binary);
    ASSERT_TRUE(loaded.LoadObjects(file));
    auto* restored = dynamic_cast<Spectre*>(loaded.Find(40));
    ASSERT_NE(restored, nullptr);
    // The remaining time is kept, not the tick itself: an absolute deadline would by now lie 57500
    // ms in the past.
    EXPECT_EQ(restored->mAutoDeadline - mEnvironment.mTicks, 2500u);
    EXPECT_EQ(restored->mStore.mStored[2], 75.5f);
    // Saving again compares all written fields at once. It works because no ticks pass after
    // loading, so the remaining delay is still 2500.
    EXPECT_EQ(Saved(loaded), saved);
}

} // namespace

namespace {

TEST_F(SpectreSaveTest, ALoadedViewpointLooksWhereItLookedFromAsHighAboveTheGround) {
    AddSpectreTemplate(mObjects);
    mEnvironment.mGround = 40.0f;
    auto* spectre = static_cast<Spectre*>(mObjects.GetTemplateAt(0)->Clone());
    spectre->s.mId = 40;
    spectre->s.mPlayerId = 1;
    spectre->mName = "Spectre";
    // The horizontal part has length 1, so the heading is 0.8 and the pitch is atan2(-0.5, 1),
    // about -26.6 degrees.
    const Vector3 view = Normalized(Vector3(std::cos(0.8f), std::sin(0.8f), -0.5f));
    spectre->SetPlacement(Vector3(900, 800, 240), RotationBetween(Vector3(1, 0, 0), view));
    ASSERT_TRUE(mObjects.AddObject(spectre));
    mObjects.UpdateNextId();
    const std::string saved = Saved(mObjects);

    ObjectDatabase loaded;
    AddSpectreTemplate(loaded);
    std::istringstream file(saved, std::ios::binary);
    ASSERT_TRUE(loaded.LoadObjects(file));
    // Sent only once loading is complete. The camera was saved 200 above ground of 40, so it must
    // still stand at 240 after this message.
    loaded.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
    auto* restored = dynamic_cast<Spectre*>(loaded.Find(40));
    ASSERT_NE(restored, nullptr);
    const Vector3 f = restored->GetViewDirection();
    EXPECT_NEAR(std::atan2(f.y, f.x), 0.8f, 1e-3f) << f;
    EXPECT_NEAR(PitchOf(*restored), std::atan2(-0.5f, 1.0f), 1e-3f) << f;
    EXPECT_NEAR(restored->s.mPosition.z, 240.0f, 0.01f);
}

} // namespace
