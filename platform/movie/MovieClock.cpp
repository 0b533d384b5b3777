/*
 * Keeps one replaceable function pointer and asks it, or TimeGetTime while it is null, for the
 * ticks.
 */
#include "platform/movie/MovieClock.h"

#include "platform/Ticks.h"

namespace platform::movie {

namespace {
MovieTickSource gTickSource = nullptr;
} // namespace

void SetMovieTickSource(MovieTickSource source) {
    gTickSource = source;
}

std::uint32_t MovieTicks() {
    return gTickSource ? gTickSource() : TimeGetTime();
}

} // namespace platform::movie
