#pragma once
// The Application's clock and frame on a hand-stepped tick count, with a screen manager of
// its own and what a fake server is asked to broadcast recorded.

#include "app/Application.h"
#include "app/GameClock.h"
#include "app/frontend/ScreenManager.h"
#include "standins/NetworkGlueStandin.h"
#include "tests/fakes/TestGameServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GameClockFixture : public testing::Test {
protected:
    static uint32_t& Now() {
        static uint32_t now = 0;
        return now;
    }
    static uint32_t ReadNow() { return Now(); }

    void SetUp() override {
        Now() = 1000;
        SetGameTickSource(ReadNow);
        ShutdownServer();
        ResetNetworkGlueStandin();
        mApp.mScreens = new ScreenManager();
        mApp.ResetClock();
    }
    void TearDown() override {
        mApp.EndGame();
        delete mApp.mScreens;
        mApp.mScreens = nullptr;
        mApp.mNextScreen = 0;
        mApp.mLobbyPreviousTime = -1.0f;
        ShutdownServer();
        ResetNetworkGlueStandin();
        SetGameTickSource(nullptr);
    }

    // A networked game's server on this machine: the authority, or a client's.
    TestGameServer& MakeNetworkAuthority(bool server = true) {
        TestGameServer& installed = TestGameServer::Install();
        installed.mNetworked = true;
        installed.mServer = server;
        installed.mSentTo = &mSent;
        return installed;
    }

    Application& mApp = gApplication;
    std::vector<std::vector<uint8_t>> mSent;
};
