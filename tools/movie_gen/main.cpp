// Writes the logo movie: movie_gen <movie path>. The movie is read back before the tool
// reports success, so a build never ships a logo the game cannot play.

#include "LogoAnimation.h"
#include "platform/movie/AviReader.h"
#include "platform/movie/AviWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace platform::movie;

namespace {

bool WriteLogo(const std::string& path) {
    const AviVideoFormat format{kLogoWidth, kLogoHeight, 16, kLogoFramesPerSecond, 1};
    AviWriter writer;
    if (!writer.Create(path, format))
        return false;
    std::vector<std::uint8_t> previous;
    for (int i = 0; i < kLogoFrameCount; ++i) {
        std::vector<std::uint8_t> frame = PackAviFrame(RenderLogoFrame(i), format);
        // A still picture is stored once; the frames after it are empty chunks.
        const bool written =
            frame == previous ? writer.WriteRepeatedFrame() : writer.WriteFrame(frame);
        if (!written)
            return false;
        previous = std::move(frame);
    }
    return writer.Finish();
}

bool PlaysBack(const std::string& path) {
    AviReader reader;
    if (reader.Open(path) != S_OK) {
        std::fprintf(stderr, "movie_gen: %s does not read back: %s\n", path.c_str(),
                     reader.ErrorText().c_str());
        return false;
    }
    return reader.Video().FrameCount() == kLogoFrameCount;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: movie_gen <movie path>\n");
        return 2;
    }
    const std::string path = argv[1];
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    if (!directory.empty())
        std::filesystem::create_directories(directory, error);
    if (!WriteLogo(path) || !PlaysBack(path)) {
        std::fprintf(stderr, "movie_gen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
