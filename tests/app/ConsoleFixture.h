/*
 * Each test runs with the pointers in the global gApplication aimed at the fixture's own members,
 * and TearDown puts back what was there before. Log text travels from gDebugger through the debug
 * output sink into Collect, which splits it into the static list that LogLines flushes and copies.
 * The object helpers build on one another: AddObject registers a thing in mObjects, AddSelected
 * also puts its id in the interface's selection, and AddSelectedAs returns it as its concrete
 * class. A subclass that overrides SetUp or TearDown has to call these, or the globals are left
 * pointing at destroyed members.
 */
#pragma once
// A running game for console tests: the application's subsystems point at a world of their own
// and a fake terrain in a fresh working directory, the game is hosted on that world by the real
// server for one player, and every log line is collected.

#include "app/Application.h"
#include "app/ApplicationInterface.h"
#include "app/console/Console.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/DebugOutput.h"
#include "server/ServerFront.h"
#include "tests/fakes/FakeGServer.h"
#include "tests/fakes/FakeServerEnvironment.h"
#include "tests/fakes/FakeTerrainEngine.h"
#include "tests/platform/TempDirectory.h"
#include "ui/GameIntf.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/Actor.h"
#include "world/Fountain.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ConsoleTest : public ::testing::Test {
protected:
    // The list is static because the sink is a plain function without a fixture to write to. It
    // therefore outlives each test, and SetUp has to empty it.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // A record may hold several lines or end without a newline: "a\nb" gives "a" and "b", "a\n"
    // gives just "a", and an empty record adds nothing. A line split over two records is not
    // joined again.
    static void Collect(const char* record) {
        std::string text(record);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            Lines().push_back(text.substr(start, end - start));
        if (start < text.size())
            Lines().push_back(text.substr(start));
    }

    void SetUp() override {
        // Filled by position, so the order here must stay that of the fields of Saved. It comes
        // before any assignment to gApplication, or TearDown would restore the fixture's own
        // pointers.
        mSaved = {gApplication.mSettings,       gApplication.mLocalSpectre,
                  gApplication.mTerrain,        gApplication.mGameIntf,
                  gApplication.mObjects,        gApplication.mInput,
                  gApplication.mMainCamera,     gApplication.mFlags,
                  gApplication.mSetup.gameKind, gApplication.mSetup.host};
        mSettings = std::make_unique<Settings>();
        mCamera = std::make_unique<Camera>();
        mCamera->mViewport = new Viewport();
        gApplication.mSettings = mSettings.get();
        gApplication.mLocalSpectre = &mViewpoint;
        // Room on every side, so placements the tests make stay where they are put.
        const float bounds[6] = {-1.0e4f, -1.0e4f, -1.0e4f, 1.0e4f, 1.0e4f, 1.0e4f};
        std::copy(std::begin(bounds), std::end(bounds), std::begin(mViewpoint.mBounds));
        mViewpoint.SetPlacement(Vector3(0, 0, 700), Quat());
        gApplication.mTerrain = &mTerrain;
        gApplication.mGameIntf = &mInterface;
        gApplication.mObjects = &mObjects;
        gApplication.mInput = &mInput;
        gApplication.mMainCamera = mCamera.get();
        gApplication.mFlags = 0;
        auto* grunt = new GameThing;
        grunt->mName = "Grunt";
        mObjects.AddTemplate(grunt);
        SetWorldGame(&mWorld);
        // A failure here skips the test body, but GoogleTest still calls TearDown, so the globals
        // are restored all the same.
        ASSERT_TRUE(HostGame(&mObjects, &mEnvironment, false, "Ada"));
        gDebugger.Flush(); // whatever an earlier test left unflushed
        Lines().clear();
        // Installed last, so that LogLines starts with what the test itself causes and not with
        // the lines of hosting.
        platform::SetDebugOutputSink(&Collect);
    }

    void TearDown() override {
        ShutdownServer(); // no server outlives the objects it was given
        SetWorldGame(nullptr);
        // Flushed while Collect is still the sink, so this test's leftover text does not reach a
        // later one.
        gDebugger.Flush();
        platform::SetDebugOutputSink(nullptr);
        gApplication.mSettings = mSaved.settings;
        gApplication.mLocalSpectre = mSaved.viewpoint;
        gApplication.mTerrain = mSaved.terrain;
        gApplication.mGameIntf = mSaved.gameIntf;
        gApplication.mObjects = mSaved.objects;
        gApplication.mInput = mSaved.input;
        gApplication.mMainCamera = mSaved.camera;
        gApplication.mFlags = mSaved.flags;
        gApplication.mSetup.gameKind = mSaved.gameKind;
        gApplication.mSetup.host = mSaved.host;
    }

    // The log lines so far, the unflushed one included.
    std::vector<std::string> LogLines() {
        gDebugger.Flush();
        return Lines();
    }
    void SetNetworked(bool networked) { FakeGServer::Install().mNetworked = networked; }
    // An object of the world of the class the bits name (a visible object's most derived one),
    // with those bits, selected after those selected before.
    static GameThing* MakeObjectOfClass(uint32_t classBits) {
        // Without kVObject the other bits do not count: kCreature alone still makes a plain
        // GameThing.
        if (!(classBits & type_bits::kVObject))
            return new GameThing;
        if (classBits & type_bits::kCreature)
            return new Creature;
        if (classBits & type_bits::kFountain)
            return new Fountain;
        if (classBits & type_bits::kActor)
            return new Actor;
        return new VObject;
    }
    GameThing& AddObject(int32_t id, uint32_t classBits,
                         const Vector3& position = Vector3::Zero()) {
        GameThing* object = MakeObjectOfClass(classBits);
        // Added to the bits the constructor set, not put in their place.
        object->ObjectTypeBits |= classBits;
        object->s.mId = id;
        object->s.mPlayerId = 1;
        object->SetPosition(position);
        EXPECT_TRUE(mObjects.AddObject(object));
        return *object;
    }
    GameThing& AddSelected(int32_t id, uint32_t classBits,
                           const Vector3& position = Vector3::Zero()) {
        GameThing& object = AddObject(id, classBits, position);
        // Ids are not checked for repeats: selecting 5, then 7, then 5 again would list 5 twice.
        mInterface.mSelection.push_back(id);
        return object;
    }
    template <typename T>
    T& AddSelectedAs(int32_t id, uint32_t classBits, const Vector3& position = Vector3::Zero()) {
        auto* object = dynamic_cast<T*>(&AddSelected(id, classBits, position));
        EXPECT_NE(object, nullptr);
        return *object;
    }
    void PointAtGround(const Vector3& point) {
        mTerrain.mPickHits = true;
        mTerrain.mPickPoint = point;
    }

    struct Saved {
        Settings* settings;
        Spectre* viewpoint;
        TerrainEngine* terrain;
        GameIntf* gameIntf;
        ObjectDatabase* objects;
        InputHandler* input;
        Camera* camera;
        uint32_t flags;
        int32_t gameKind;
        uint8_t host;
    } mSaved{};
    // Declared ahead of the other objects, so it is destroyed after them.
    TempDirectory mDirectory{true};
    FakeServerEnvironment mEnvironment;
    std::unique_ptr<Settings> mSettings;
    Spectre mViewpoint;
    FakeTerrainEngine mTerrain;
    GameIntf mInterface{GetApplicationInterfaceHost()};
    // Declared before mWorld, which keeps its address and so is destroyed first.
    ObjectDatabase mObjects;
    DatabaseWorldGame mWorld{&mObjects};
    InputHandler mInput;
    std::unique_ptr<Camera> mCamera;
};
