#pragma once
// Reads uncompressed AVI files: RIFF 'AVI ' with a 'vids' stream of BI_RGB frames, 16, 24 or
// 32 bits a pixel, in '##db' (or '##dc') chunks, optionally grouped in 'rec ' lists. Open checks
// every header value and every frame chunk against the file before anything is used, so a
// corrupt or truncated file fails there, with a sentence saying why.

#include "platform/audio/RiffFile.h"
#include "platform/movie/AviVideo.h"
#include "platform/movie/MovieResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::movie {

class AviReader {
public:
    // VFW_E_NOT_FOUND for a missing file; VFW_E_INVALID_FILE_FORMAT, VFW_E_UNSUPPORTED_STREAM or
    // VFW_E_FILE_TOO_SHORT for a file that cannot be played, with ErrorText() set.
    HResult Open(std::string_view gamePath);
    void Close();
    bool IsOpen() const { return mFile.IsOpen(); }

    const AviVideo& Video() const { return mVideo; }
    const std::string& ErrorText() const { return mError; }

    // The stored bytes of frame `index` (Video().frameBytes of them), or none for a frame with
    // nothing to show yet.
    HResult ReadFrame(std::uint64_t index, std::vector<std::uint8_t>& bytes);

private:
    audio::RiffFile mFile;
    AviVideo mVideo;
    std::string mError;
};

} // namespace platform::movie
