#pragma once
// The Application's clock and frame on a hand-stepped tick count, with a screen manager of
// its own and the server stand-in's broadcasts recorded.

#include "app/Application.h"
#include "app/GameClock.h"
#include "app/frontend/ScreenManager.h"
#include "standins/GameServerStandin.h"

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
        ResetServerStandin();
        GetServerStandinControls().onBroadcast = [this](const uint8_t* bytes, std::size_t count) {
            mSent.emplace_back(bytes, bytes + count);
        };
        mApp.mScreens = new ScreenManager();
        mApp.ResetClock();
    }
    void TearDown() override {
        mApp.EndGame();
        delete mApp.mScreens;
        mApp.mScreens = nullptr;
        mApp.mNextScreen = 0;
        mApp.mLobbyPreviousTime = -1.0f;
        ResetServerStandin();
        SetGameTickSource(nullptr);
    }

    void MakeNetworkAuthority(bool server = true) {
        InstallServerStandin();
        GetServerStandinControls().networked = true;
        GetServerStandinControls().server = server;
    }

    Application& mApp = gApplication;
    std::vector<std::vector<uint8_t>> mSent;
};
