#include "standins/GameServerStandin.h"

#include "standins/SpectreStandin.h"

#include <memory>

float gPlayerFactor = 1.1f;

namespace {
std::unique_ptr<Spectre> gHostSpectre;
} // namespace

bool IsServer() {
    return true;
}

bool IsNetworked() {
    return false;
}

int32_t GetLocalPlayer() {
    return gHostSpectre ? 1 : 0;
}

Spectre* GetLocalSpectre() {
    return gHostSpectre.get();
}

bool HostGame(bool networked) {
    if (networked)
        return false;
    gHostSpectre = std::make_unique<Spectre>(1);
    return true;
}

void ShutdownServer() {
    gHostSpectre.reset();
}

void UpdateServer(float) {}
