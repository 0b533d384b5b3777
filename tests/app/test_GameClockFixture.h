#pragma once
// The Application's clock and frame on a hand-stepped tick count, with a screen manager of
// its own and what a fake server is asked to broadcast recorded.

#include "app/Application.h"
#include "app/GameClock.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/ScreenManager.h"
#include "tests/fakes/FakeGServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Counts the network pumps and holds a player back when told to.
class CountingNetwork : public FrontEndNetwork {
public:
    void Update() override { ++pumps; }
    bool AllPlayersReady(std::string& name, int32_t& index) override {
        name = playersReady ? "" : "Player 2";
        index = playersReady ? 0 : 2;
        return playersReady;
    }
    bool playersReady = true;
    uint32_t pumps = 0;
};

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
        SetFrontEndNetwork(&mNetwork);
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
        SetFrontEndNetwork(nullptr);
        SetGameTickSource(nullptr);
    }

    // A networked game's server on this machine: the authority, or a client's.
    FakeGServer& MakeNetworkAuthority(bool server = true) {
        FakeGServer& installed = FakeGServer::Install();
        installed.mNetworked = true;
        installed.mServer = server;
        installed.mSentTo = &mSent;
        return installed;
    }

    Application& mApp = gApplication;
    std::vector<std::vector<uint8_t>> mSent;
    CountingNetwork mNetwork;
};
