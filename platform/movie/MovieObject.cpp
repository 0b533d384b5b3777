/*
 * Counts constructions up and destructions down in one global, whichever derived type the object
 * has.
 */
#include "platform/movie/MovieObject.h"

namespace platform::movie {

namespace {
std::int64_t gLiveObjects = 0;
} // namespace

MovieObject::MovieObject() {
    ++gLiveObjects;
}

MovieObject::~MovieObject() {
    --gLiveObjects;
}

std::int64_t LiveMovieObjects() {
    return gLiveObjects;
}

} // namespace platform::movie
