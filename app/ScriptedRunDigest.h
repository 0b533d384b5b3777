#pragma once
// What a scripted run writes into its digest and what its awaits look at.

#include <cstdint>
#include <string>

// The whole digest: the run's header lines, every chat line, then the world as the player
// sees it (the clock, each player's anima, the camera, every object and unit).
std::string DescribeRun(int32_t screen);
// Writes the digest whole or not at all; false (logged) when it cannot.
bool WriteDigest(const std::string& digestFile, int32_t screen);

// The local player's anima of a kind (0..2).
float LocalAnima(int32_t kind);
// How many objects of the player's have this instance or class name.
int32_t CountObjects(int32_t player, const std::string& name);
