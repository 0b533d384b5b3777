#pragma once
// The small world both game-message fuzz targets play on: templates for a viewpoint, a creature,
// a hive and a rune, and one creature and one hive for each of players 1 to 3.

#include <cstddef>
#include <cstdint>
#include <vector>

class ObjectDatabase;

void BuildFuzzWorld(ObjectDatabase& objects, bool withInstances);

// Splits the input into messages: a u16 length, then that many bytes (cut at the end).
std::vector<std::vector<uint8_t>> SplitMessages(const uint8_t* data, size_t size);
