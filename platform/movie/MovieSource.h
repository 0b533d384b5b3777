#pragma once
// The open movie and its clock, shared by the multimedia stream, its video stream and the
// samples made from it: whichever of them is released last closes the file.

#include "platform/movie/AviReader.h"
#include "platform/movie/StreamTimeline.h"

namespace platform::movie {

struct MovieSource {
    AviReader reader;
    StreamTimeline timeline;

    bool IsOpen() const { return reader.IsOpen(); }
};

} // namespace platform::movie
