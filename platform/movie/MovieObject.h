#pragma once
// Shared lifetime for the movie layer's objects, as for the graphics layer's: every Create*,
// Get* and QueryInterface hands out a reference, Release drops it, the last one destroys.

#include "platform/graphics/RefCounted.h"

#include <cstdint>

namespace platform::movie {

class MovieObject : public RefCounted {
public:
    MovieObject();

protected:
    ~MovieObject() override;
};

// Live movie objects, so that tests can check that a close left nothing behind.
std::int64_t LiveMovieObjects();

} // namespace platform::movie
