#pragma once
// A running game for console tests: the application's subsystems point at local stand-ins and
// a fake terrain in a fresh working directory, the server is a fake single-player one, and every
// log line is collected.

#include "app/Application.h"
#include "app/console/Console.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/DebugOutput.h"
#include "standins/GameIntfStandin.h"
#include "standins/GameServerOrdersStandin.h"
#include "standins/ObjectDatabaseStandin.h"
#include "tests/fakes/FakeTerrainEngine.h"
#include "tests/fakes/TestGameServer.h"
#include "tests/platform/TempDirectory.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ConsoleTest : public ::testing::Test {
protected:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Collect(const char* record) {
        std::string text(record);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            Lines().push_back(text.substr(start, end - start));
        if (start < text.size())
            Lines().push_back(text.substr(start));
    }

    void SetUp() override {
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
        ShutdownServer();
        ResetServerOrdersRecord();
        gDebugger.Flush(); // whatever an earlier test left unflushed
        Lines().clear();
        platform::SetDebugOutputSink(&Collect);
    }

    void TearDown() override {
        ShutdownServer(); // no server outlives the objects it was given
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
        ResetServerOrdersRecord();
    }

    // The log lines so far, the unflushed one included.
    std::vector<std::string> LogLines() {
        gDebugger.Flush();
        return Lines();
    }
    void SetNetworked(bool networked) { TestGameServer::Install().mNetworked = networked; }
    // An object of the given class bits, selected after those selected before.
    StandinObject& AddSelected(int32_t id, uint32_t classBits,
                               const Vector3& position = Vector3::Zero()) {
        StandinObject object;
        object.id = id;
        object.classBits = classBits;
        object.position = position;
        mObjects.mObjects.push_back(object);
        mInterface.mSelection.push_back(id);
        return mObjects.mObjects.back();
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
        ObjectDatabaseStandin* objects;
        InputHandler* input;
        Camera* camera;
        uint32_t flags;
        int32_t gameKind;
        uint8_t host;
    } mSaved{};
    TempDirectory mDirectory{true};
    std::unique_ptr<Settings> mSettings;
    Spectre mViewpoint;
    FakeTerrainEngine mTerrain;
    GameIntf mInterface;
    ObjectDatabaseStandin mObjects;
    InputHandler mInput;
    std::unique_ptr<Camera> mCamera;
};
