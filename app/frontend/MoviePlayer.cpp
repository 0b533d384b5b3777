/*
 * A movie plays through a chain of stream objects: Open creates the stream, its video part and a
 * sample that receives frames, Play sets the stream running, and each Update decodes one frame and
 * blits it to the back buffer. Play, Stop, Update and Close return true on a closed player, so the
 * caller can call them without asking first. A failed Open leaves the player closed and holding no
 * stream objects.
 */
#include "app/frontend/MoviePlayer.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "foundation/Debugger.h"
#include "platform/movie/Com.h"
#include "platform/movie/DirectDrawMediaStream.h"
#include "platform/movie/DirectDrawStreamSample.h"
#include "platform/movie/MultiMediaStream.h"

#include <cstring>

using namespace platform;
using namespace platform::movie;

namespace {

// Names that would not fit the platform's path buffer are refused, as the stream's own name
// conversion would.
constexpr std::size_t kMaxPathLength = 260;

// Reads gRenderer on each call and stores nothing, so a new back buffer or screen size takes
// effect with the next frame.
class RendererScreen final : public MovieScreen {
public:
    DirectDraw* GetDirectDraw() override { return gRenderer.mDirectDraw; }
    DrawSurface* GetBackBuffer() override {
        return gRenderer.mBackBuffer ? gRenderer.mBackBuffer->mSurface : nullptr;
    }
    int32_t GetScreenWidth() override { return gRenderer.mWidth; }
    int32_t GetScreenHeight() override { return gRenderer.mHeight; }
};

// Clearing the pointer lets ReleaseStreams run again, or after a partly failed Open, without
// releasing an object twice.
template <typename T>
void ReleaseAndClear(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

MovieScreen& RendererMovieScreen() {
    static RendererScreen screen;
    return screen;
}

MoviePlayer::MoviePlayer() : MoviePlayer(RendererMovieScreen()) {}

MoviePlayer::MoviePlayer(MovieScreen& screen) : mScreen(screen) {
    // CoUninitialize may only balance a successful CoInitialize, so the outcome is kept for the
    // destructor.
    mComInitialized = Succeeded(CoInitialize(nullptr)) ? 1 : 0;
}

MoviePlayer::~MoviePlayer() {
    Close();
    // Close returns early when no movie is open, so the streams are released here as well. This
    // must happen before CoUninitialize, since COM objects must not outlive it.
    ReleaseStreams();
    if (mComInitialized)
        CoUninitialize();
}

bool MoviePlayer::Open(const char* fileName) {
    Close();
    if (Failed(OpenStream(fileName)))
        return false;
    if (Failed(CreateVideoSample())) {
        // Without this the open stream and its file would stay behind a closed player.
        ReleaseStreams();
        return false;
    }
    mRunning = 0;
    mOpened = 1;
    return true;
}

HResult MoviePlayer::OpenStream(const char* fileName) {
    // The limit includes the terminating zero, so the longest accepted name has 259 characters.
    if (!fileName || std::strlen(fileName) >= kMaxPathLength)
        return E_FAIL;
    MultiMediaStream* stream = nullptr;
    if (Failed(CreateMultiMediaStream(&stream)))
        return E_FAIL;
    HResult r = stream->Initialize(StreamType::Read, 0, nullptr);
    if (Succeeded(r))
        r = stream->AddMediaStream(mScreen.GetDirectDraw(), MediaPurpose::PrimaryVideo, 0, nullptr);
    // With no stream object given, this flag adds the default sound renderer, so the audio plays
    // without any work in Update.
    if (Succeeded(r))
        r = stream->AddMediaStream(nullptr, MediaPurpose::PrimaryAudio, AMMSF_ADDDEFAULTRENDERER,
                                   nullptr);
    if (Succeeded(r)) {
        // Both media streams have to be added before the file is opened, because opening connects
        // the file to the streams present at that moment.
        r = stream->OpenFile(fileName, 0);
        // A missing movie is an expected case with its own log line at the caller.
        if (Failed(r) && r != VFW_E_NOT_FOUND) {
            gDebugger << "Movie " << fileName << " cannot be played: " << stream->GetErrorText()
                      << '\n'
                      << std::flush;
            gDebugger.Flush();
        }
    }
    if (Failed(r)) {
        stream->Release();
        return E_FAIL;
    }
    // The member is set once everything has succeeded; until then the local pointer owns the
    // stream and the failure path releases it.
    mStream = stream;
    return S_OK;
}

// On failure this releases what it obtained itself and leaves mStream to Open.
HResult MoviePlayer::CreateVideoSample() {
    if (Failed(mStream->GetMediaStream(MediaPurpose::PrimaryVideo, &mMediaStream)))
        return E_FAIL;
    if (Failed(mMediaStream->QueryInterface(&mDrawStream))) {
        ReleaseAndClear(mMediaStream);
        return E_FAIL;
    }
    SurfaceDesc format;
    HResult r = mDrawStream->GetFormat(&format);
    // Frames come in the back buffer's format, so that the blit onto it copies them as they are.
    SurfaceDesc target;
    DrawSurface* backBuffer = mScreen.GetBackBuffer();
    // Without a back buffer, or when its description cannot be read, the movie keeps its own pixel
    // format.
    if (Succeeded(r) && backBuffer && backBuffer->GetSurfaceDesc(&target) == DD_OK &&
        !(target.pixelFormat == format.pixelFormat)) {
        format.pixelFormat = target.pixelFormat;
        r = mDrawStream->SetFormat(&format);
    }
    if (Succeeded(r))
        r = mDrawStream->CreateSample(nullptr, nullptr, 0, &mSample);
    if (Failed(r)) {
        ReleaseAndClear(mDrawStream);
        ReleaseAndClear(mMediaStream);
        return E_FAIL;
    }
    return S_OK;
}

bool MoviePlayer::Play() {
    if (!mOpened)
        return true;
    if (mRunning) {
        // A running stream is stopped before it is moved back to the start.
        if (!Stop() || Failed(mStream->Seek(0)))
            return false;
    }
    if (Failed(mStream->SetState(StreamState::Run)))
        return false;
    mRunning = 1;
    return true;
}

bool MoviePlayer::Stop() {
    if (!mOpened)
        return true;
    // Cleared before the call, so that Update leaves the movie alone even if the stream fails to
    // stop.
    mRunning = 0;
    return Succeeded(mStream->SetState(StreamState::Stop));
}

bool MoviePlayer::Update() {
    if (!mOpened || !mRunning)
        return true;
    const HResult r = mSample->Update(0, nullptr, nullptr, 0);
    // Only S_OK brings a new frame. Other success codes, such as the end of the stream, skip the
    // log message below and simply stop the movie.
    if (r == S_OK)
        return ShowFrame();
    if (Failed(r)) {
        gDebugger << "Movie stopped: its next frame could not be decoded (" << MovieResultName(r)
                  << ")" << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    return Stop();
}

bool MoviePlayer::ShowFrame() {
    DrawSurface* frame = nullptr;
    Rect frameRect;
    if (Failed(mSample->GetSurface(&frame, &frameRect)))
        return false;
    DrawSurface* backBuffer = mScreen.GetBackBuffer();
    const Rect screen{0, 0, mScreen.GetScreenWidth(), mScreen.GetScreenHeight()};
    const bool shown =
        backBuffer && backBuffer->Blt(&screen, frame, &frameRect, DDBLT_WAIT, nullptr) == DD_OK;
    // GetSurface handed out a reference, which is given back whether or not the blit worked.
    frame->Release();
    return shown;
}

bool MoviePlayer::Close() {
    if (!mOpened)
        return true;
    Stop();
    ReleaseStreams();
    mOpened = 0;
    return true;
}

void MoviePlayer::ReleaseStreams() {
    ReleaseAndClear(mStream);
    ReleaseAndClear(mSample);
    ReleaseAndClear(mDrawStream);
    ReleaseAndClear(mMediaStream);
}
