/*
 * Carries out what the scenario script asks of the running game on the host. Most requests go
 * straight to the RealServer held by reference, while the victory condition, result text and
 * string lookups go to that server's environment, and ending the game or eliminating a player goes
 * to free functions. Setting an order and counting fountain drawers first need the object's
 * concrete type, so they cast it and log a line when it does not fit.
 */
#include "server/ServerScriptGame.h"

#include "foundation/Debugger.h"
#include "server/GameEnd.h"
#include "server/Order.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "server/ServerUnit.h"
#include "world/Fountain.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

#include <memory>

ObjectDatabase& ServerScriptGame::GetObjects() {
    return *mServer.GetObjects();
}

bool ServerScriptGame::IsNetworked() const {
    return mServer.IsNetworked();
}

int32_t ServerScriptGame::GetVictoryCondition() const {
    return mServer.GetEnvironment().GetVictoryCondition();
}

// The terrain reports both extents through references; x is only there to receive the one that is
// dropped.
float ServerScriptGame::GetWorldSizeY() const {
    float x = 0.0f, y = 0.0f;
    mServer.GetObjects()->GetTerrain().GetWorldSize(x, y);
    return y;
}

GameThing* ServerScriptGame::Spawn(int32_t army, const String& className, const Vector3& position) {
    return mServer.SpawnForArmy(army, className, &position, true);
}

// The script names only the object, so 0 is passed as the player.
void ServerScriptGame::RemoveObject(int32_t id) {
    mServer.RemoveObject(0, id);
}

// One log line covers two cases: an object that is no ServerUnit at all, and a ServerUnit whose
// GetAI answers null, which is its default. The controller gets its own heap copy, so the caller's
// order may go away afterwards.
void ServerScriptGame::SetOrder(GameThing& unit, const Order& order) {
    auto* served = dynamic_cast<ServerUnit*>(&unit);
    AI* controller = served ? served->GetAI() : nullptr;
    if (!controller) {
        gDebugger << "script order " << order.mKind << " to object " << unit.s.mId
                  << ", which has no controller" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return;
    }
    controller->SetOrder(std::make_unique<Order>(order));
}

void ServerScriptGame::SetResultText(const std::string& text) {
    mServer.GetEnvironment().SetResultText(text.c_str());
}

// The leading :: is required: inside the class the plain name finds this one-argument member and
// hides the free function.
void ServerScriptGame::EndGame(int32_t winner) {
    ::EndGame(mServer, winner);
}

void ServerScriptGame::EliminatePlayer(int32_t player) {
    ::EliminatePlayer(mServer, player);
}

void ServerScriptGame::SendChatText(const std::string& text) {
    mServer.SendChatText(text.c_str());
}

std::string ServerScriptGame::GetString(const std::string& key) const {
    return mServer.GetEnvironment().GetString(key.c_str());
}

// The parameter is really a pointer, so the compiler does not check its length; the caller must
// supply room for three floats.
void ServerScriptGame::GetPlayerAnima(int32_t player, float amounts[3]) const {
    mServer.GetPlayerAnima(player, &amounts[0], &amounts[1], &amounts[2]);
}

bool ServerScriptGame::IsPlayerPresent(int32_t player) const {
    return mServer.IsPlayerPresent(player);
}

int32_t ServerScriptGame::GetPlayerObjectCount(int32_t player) const {
    return mServer.GetPlayerObjectCount(player);
}

void ServerScriptGame::ChangeObjectOwner(int32_t id, int32_t newOwner) {
    mServer.ChangeObjectOwner(id, newOwner);
}

void ServerScriptGame::UpgradeHive(GameThing& hive) {
    mServer.UpgradeHive(&hive);
}

void ServerScriptGame::SetAlliance(int32_t a, int32_t b, uint32_t flags) {
    mServer.SetAlliance(a, b, flags);
}

// A result of 0 means either that the player draws nothing here or that the object is no fountain;
// only the log tells the two apart.
int32_t ServerScriptGame::CountFountainDrawers(GameThing& fountain, int32_t player) const {
    auto* real = dynamic_cast<Fountain*>(&fountain);
    if (!real) {
        gDebugger << "script asked who draws from object " << fountain.s.mId
                  << ", which is no fountain" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return 0;
    }
    return real->CountDrawersOfPlayer(player);
}
