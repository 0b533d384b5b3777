#pragma once
// Plays a movie (the logo, intro and won-campaign movies) full screen: the video stream decodes
// into a surface of its own, and each frame is stretched over the screen on the back buffer.
// The application keeps at most one player, opens and plays it, updates it once a frame and
// moves on when it no longer plays.

#include "platform/graphics/Result.h"

#include <cstdint>

namespace platform {
class DirectDraw;
class DrawSurface;
} // namespace platform

namespace platform::movie {
class MultiMediaStream;
class MediaStream;
class DirectDrawMediaStream;
class DirectDrawStreamSample;
} // namespace platform::movie

// Where a movie's frames go.
class MovieScreen {
public:
    virtual ~MovieScreen() = default;
    // The display driver that makes the movie's own frame surface; null lets the movie open one.
    virtual platform::DirectDraw* GetDirectDraw() = 0;
    // The surface each frame is stretched onto; null while there is none.
    virtual platform::DrawSurface* GetBackBuffer() = 0;
    // Each frame covers (0, 0, width, height) of the back buffer.
    virtual int32_t GetScreenWidth() = 0;
    virtual int32_t GetScreenHeight() = 0;
};

// The renderer's display driver and back buffer, at the renderer's screen size.
MovieScreen& RendererMovieScreen();

class MoviePlayer {
public:
    MoviePlayer(); // onto the renderer's screen
    explicit MoviePlayer(MovieScreen& screen);
    virtual ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens a movie by its game path (".\Movies\Logo.avi"); it is then stopped at its start.
    bool Open(const char* fileName);
    // Starts the movie, or starts a running one again from its beginning. True when not open.
    bool Play();
    bool Stop();
    // Once a frame: shows the frame due now, or stops the movie at its end. False when a frame
    // could not be put on the back buffer, or stopping failed.
    bool Update();
    bool Close();

    bool IsOpened() const { return mOpened != 0; }
    bool IsRunning() const { return mRunning != 0; }
    // The application treats the movie as playing while it is open and running.
    bool IsPlaying() const { return mOpened && mRunning; }

private:
    platform::HResult OpenStream(const char* fileName);
    platform::HResult CreateVideoSample();
    void ReleaseStreams();
    bool ShowFrame();

    MovieScreen& mScreen;
    uint8_t mComInitialized = 0;
    uint8_t mOpened = 0;
    uint8_t mRunning = 0;
    platform::movie::MultiMediaStream* mStream = nullptr;
    platform::movie::MediaStream* mMediaStream = nullptr;
    platform::movie::DirectDrawMediaStream* mDrawStream = nullptr;
    platform::movie::DirectDrawStreamSample* mSample = nullptr;
};
