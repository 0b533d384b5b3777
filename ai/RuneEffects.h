#pragma once
// What a rune does when its player uses it on a target or a place. The host applies it and sends
// the same action to every client, which applies it to its own copy of the world: the parts that
// create objects or give orders run on the host alone, the rest everywhere alike.

#include "server/GameMessages.h"

#include <cstdint>

namespace rune_effect {
constexpr uint32_t kKinds = 18;
constexpr float kTerrifySeconds = 30.0f;
constexpr float kImmobileSeconds = 20.0f;
constexpr float kCloakSeconds = 60.0f;
constexpr float kTopSpeed = 600.0f;
constexpr uint32_t kRandomLevels = 4; // the kind whose level change the host draws
// The charges a kind spends: 1, 2 or 3 by its place in its family of three.
constexpr int32_t ChargesOf(uint32_t kind) {
    return int32_t(kind % 3) + 1;
}
} // namespace rune_effect

// Applies the action; nothing for null. On the host a kind-4 action gets the level change it
// drew written into its position's x, so that the clients it is sent on to make the same one.
void ApplyRuneEffect(gamemsg::RuneAction* action);

// The local player uses a rune: a client asks the host; the host applies it and sends the
// action, with what it drew, to every client.
void UseRune(const gamemsg::RuneAction& action);
// The host applies a rune use (its own or a client's, already checked to be the sender's) and,
// in a networked game, sends it on to every client.
void ApplyRuneUseOnHost(gamemsg::RuneAction action);
