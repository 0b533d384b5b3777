#pragma once
// The clock movies run against: the game's tick clock, or a test's own.

#include <cstdint>

namespace platform::movie {

using MovieTickSource = std::uint32_t (*)();

// Null restores the game's tick clock (platform::TimeGetTime).
void SetMovieTickSource(MovieTickSource source);
// Milliseconds, wrapping like the game's tick count.
std::uint32_t MovieTicks();

} // namespace platform::movie
