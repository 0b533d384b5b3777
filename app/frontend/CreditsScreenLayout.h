#pragma once
// Where the credit lines stand at a moment: they rise through a band of the screen at 30 units
// of a 480-unit screen a second, 45 units apart; the second-to-last line stops at the band's
// top and stays.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The credit text split at every '*': one more line than the text has asterisks.
std::vector<std::string> SplitCreditText(const char* text);

// The scroll offset in pixels after `elapsedMs`, to the nearest pixel.
int32_t CreditScrollOffset(uint32_t elapsedMs, int32_t screenHeight);

// The y of every line at that moment, or nothing for a line outside the band.
std::vector<std::optional<int32_t>> CreditLinePositions(int32_t lineCount, uint32_t elapsedMs,
                                                        int32_t screenHeight);
