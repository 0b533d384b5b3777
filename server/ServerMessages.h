#pragma once
// Object message ids the server sends beyond those of world/ObjectMessages.h.

#include <cstdint>

constexpr int kMsgSecondTick = 69;   // const float* elapsed seconds, 0: the frame's second pass
constexpr int kMsgReplicated = 77;   // the game message carrying an object message
constexpr int kMsgObjectEvent = 103; // the event value, 0
constexpr uint8_t kGameMsgSpawned = 17;
constexpr uint8_t kGameMsgHiveUpgrade = 22;
constexpr uint8_t kGameMsgObjectCreated = 1;
