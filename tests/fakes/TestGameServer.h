#pragma once
// A game server for the shell's tests, installed behind the real front: the host or a client,
// networked or not, with player 1's viewpoint on this machine (or none). It keeps statistics,
// alliance words and present flags the tests set, records what it broadcasts and counts its
// updates; each update steps the viewpoint, as the host's does first.

#include "foundation/Buffer.h"
#include "server/GServer.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "ui/Spectre.h"

#include <cstdint>
#include <memory>
#include <vector>

class TestGameServer : public GServer {
public:
    explicit TestGameServer(ObjectDatabase* objects = nullptr, bool withViewpoint = true)
        : GServer(objects) {
        if (!withViewpoint)
            return;
        mViewpoint = std::make_unique<Spectre>();
        mViewpoint->s.mPlayerId = 1;
        mViewpoint->mIsLocal = 1;
    }
    // Puts a new one behind the front (the old server is shut down) and answers it.
    static TestGameServer& Install(ObjectDatabase* objects = nullptr, bool withViewpoint = true) {
        auto server = std::make_unique<TestGameServer>(objects, withViewpoint);
        TestGameServer& installed = *server;
        InstallServer(std::move(server));
        return installed;
    }

    bool IsServer() const override { return mServer; }
    bool IsNetworked() const override { return mNetworked; }
    int32_t GetLocalPlayer() const override { return mViewpoint ? 1 : 0; }
    int32_t GetNumPlayers() const override { return mViewpoint ? 1 : 0; }
    void RemoveObject(int32_t, int32_t) override {}
    void Broadcast(std::unique_ptr<Buffer> message) override {
        mSentTo->emplace_back(message->GetData(), message->GetData() + message->GetOffset());
    }
    bool Start() override { return true; }
    void Update(float) override {
        ++mUpdates;
        if (mViewpoint)
            mViewpoint->Update();
    }
    void QueueUnitOrder(int32_t, const uint32_t*, int32_t, const Order*) override {}
    void CancelUnitOrder(int32_t, const uint32_t*, int32_t, const Order*) override {}
    void SetUnitOrder(int32_t, const uint32_t*, int32_t, const Order*) override {}
    GameThing* GetPlayerSpectre(int32_t player) const override {
        return player == 1 ? mViewpoint.get() : nullptr;
    }
    int32_t GetPlayerObjectCount(int32_t) const override { return 0; }
    const char* GetPlayerName(int32_t) const override { return ""; }
    PlayerStats* GetPlayerStats(int32_t player) override {
        return IsPlayer(player) ? &mStats[player] : nullptr;
    }
    bool IsPlayerPresent(int32_t player) const override {
        return IsPlayer(player) && ((mPresentPlayers >> player) & 1) != 0;
    }
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) const override {
        return IsPlayerPresent(a) && IsPlayerPresent(b) && HasAllianceFlag(a, b, mask);
    }
    bool HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) const override {
        return IsPlayer(a) && IsPlayer(b) && (mAlliances[a][b] & mask) != 0;
    }
    void GetPlayerAnima(int32_t, float* a, float* b, float* c) const override {
        *a = *b = *c = 0.0f;
    }
    void GetPlayerAnimaCapacity(int32_t, float* a, float* b, float* c) const override {
        *a = *b = *c = 0.0f;
    }
    GameThing* GetPlayerHive(int32_t) const override { return nullptr; }
    int32_t GetPlayerRateLevel(int32_t) const override { return 0; }

    static bool IsPlayer(int32_t player) { return player >= 0 && player < kPlayerCount; }

    bool mServer = true;
    bool mNetworked = false;
    uint32_t mPresentPlayers = 0x2; // bit n: player n plays; player 1 alone
    PlayerStats mStats[kPlayerCount] = {};
    uint32_t mAlliances[kPlayerCount][kPlayerCount] = {};
    std::unique_ptr<Spectre> mViewpoint;
    std::vector<std::vector<uint8_t>> mBroadcasts;
    std::vector<std::vector<uint8_t>>* mSentTo = &mBroadcasts; // a test may keep them itself
    int mUpdates = 0;
};
