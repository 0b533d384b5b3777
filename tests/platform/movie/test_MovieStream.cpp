// The multimedia stream, its video stream and samples: call order, formats, frame timing
// against the movie clock, conversion and stretching, the end of the stream, and clean-up.

#include "AviBytes.h"
#include "PixelChecks.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/movie/Com.h"
#include "platform/movie/DirectDrawMediaStream.h"
#include "platform/movie/DirectDrawStreamSample.h"
#include "platform/movie/MovieClock.h"
#include "platform/movie/MultiMediaStream.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform::movie {
namespace {

using avi_test::MovieFields;

// Plays small generated movies through the whole chain: a multimedia stream is initialised, given
// its video and audio streams, opened on a file and run, and a sample's Update then draws the
// frame due at the current time. That time comes from this counter, which the streams read through
// TestTicks, so a test moves the clock by assigning to it and never waits. The fixture collects
// the references it is handed and releases them at the end, when no movie or graphics object may
// be left alive.
std::uint32_t gNow = 0;
std::uint32_t TestTicks() {
    return gNow;
}

// Frame i of the test movies is solid (40 i, 200 - 40 i, 90).
Rgba8 FrameColor(int i) {
    // Good for frames 0 to 5: at 6 the green value would fall below zero and wrap.
    return {std::uint8_t(40 * i), std::uint8_t(200 - 40 * i), 90, 255};
}

MovieFields SolidMovie(int frames, std::uint16_t bits = 24) {
    MovieFields m;
    // Set before the frames are built, because SolidFrame lays out its pixels by this depth.
    m.bitsPerPixel = bits;
    for (int i = 0; i < frames; ++i) {
        const Rgba8 c = FrameColor(i);
        m.frames.push_back(avi_test::SolidFrame(m, c.r, c.g, c.b));
    }
    return m; // 4 x 2 pixels, 10 frames a second
}

class MovieStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsEnvironment();
        SetMovieTickSource(&TestTicks);
        // 256 ms before the 32-bit counter wraps. 299 ms into a run the counter reads 43, so
        // elapsed time comes out right only as an unsigned difference.
        gNow = 0xFFFFFF00u; // the clock wraps while the movies play
        ASSERT_EQ(DirectDrawCreate(nullptr, &draw), DD_OK);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    // Objects go in the order they were kept, so a stream is usually released before its samples
    // and must cope with that. The live counts are read last; a reference that a test neither kept
    // nor released shows up there.
    void TearDown() override {
        for (auto* object : objects)
            object->Release();
        draw->Release();
        CoUninitialize();
        SetMovieTickSource(nullptr);
        EXPECT_EQ(LiveMovieObjects(), 0);
        EXPECT_EQ(LiveGraphicsObjects(), 0);
    }

    template <typename T>
    T* Keep(T* object) {
        // Takes over the caller's reference without adding one. A null from a failed call is
        // passed over, and an object obtained twice is kept twice, once for each reference.
        if (object)
            objects.push_back(object);
        return object;
    }

    std::string WriteMovie(const MovieFields& m, const std::string& name = "movie.avi") {
        dir.MakeFile(name, avi_test::Bytes(m));
        return dir.Path() + "/" + name;
    }

    // A stream opened on the movie with its video stream made through `videoDraw`.
    MultiMediaStream* Open(const MovieFields& m, DirectDraw* videoDraw) {
        MultiMediaStream* stream = nullptr;
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
        EXPECT_EQ(CreateMultiMediaStream(&stream), S_OK);
        Keep(stream);
        EXPECT_EQ(stream->Initialize(StreamType::Read, 0, nullptr), S_OK);
        // Streams can be added only between Initialize and OpenFile; before and after, the call is
        // refused.
        EXPECT_EQ(stream->AddMediaStream(videoDraw, MediaPurpose::PrimaryVideo, 0, nullptr), S_OK);
        // The generated movies declare no audio stream, yet opening them with one requested must
        // succeed.
        EXPECT_EQ(stream->AddMediaStream(nullptr, MediaPurpose::PrimaryAudio,
                                         AMMSF_ADDDEFAULTRENDERER, nullptr),
                  S_OK);
        EXPECT_EQ(stream->OpenFile(WriteMovie(m), 0), S_OK) << stream->GetErrorText();
        return stream;
    }

    // GetMediaStream and QueryInterface each hand out a reference of their own, so both pointers
    // are kept, although they lead to the same stream.
    DirectDrawMediaStream* Video(MultiMediaStream* stream) {
        MediaStream* media = nullptr;
        EXPECT_EQ(stream->GetMediaStream(MediaPurpose::PrimaryVideo, &media), S_OK);
        Keep(media);
        DirectDrawMediaStream* video = nullptr;
        EXPECT_EQ(media->QueryInterface(&video), S_OK);
        return Keep(video);
    }

    // With neither a surface nor a rectangle given, the sample makes its own surface, as large as
    // a frame.
    DirectDrawStreamSample* OwnSample(MultiMediaStream* stream) {
        DirectDrawStreamSample* sample = nullptr;
        EXPECT_EQ(Video(stream)->CreateSample(nullptr, nullptr, 0, &sample), S_OK);
        return Keep(sample);
    }

    DrawSurface* MakeSurface(std::uint32_t width, std::uint32_t height, const PixelFormat& format) {
        SurfaceDesc desc;
        // The flags name the fields of the description that are filled in below.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = width;
        desc.height = height;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.pixelFormat = format;
        DrawSurface* surface = nullptr;
        EXPECT_EQ(draw->CreateSurface(&desc, &surface), DD_OK);
        return Keep(surface);
    }

    // Reads a row as 16-bit values, so it suits only surfaces with 16 bits a pixel.
    static Rgba8 PixelAt(DrawSurface& surface, std::uint32_t x, std::uint32_t y) {
        return UnpackPixel(surface.Kind(), surface.Row16(y)[x]);
    }
    // The reference from GetSurface is dropped at once, as the sample keeps its surface alive. The
    // default top-left pixel is enough for solid frames.
    static Rgba8 SamplePixel(DirectDrawStreamSample* sample, std::uint32_t x = 0,
                             std::uint32_t y = 0) {
        DrawSurface* surface = nullptr;
        sample->GetSurface(&surface, nullptr);
        const Rgba8 c = PixelAt(*surface, x, y);
        surface->Release();
        return c;
    }
    static HResult Update(DirectDrawStreamSample* sample) {
        return sample->Update(0, nullptr, nullptr, 0);
    }

    TempDirectory dir;
    DirectDraw* draw = nullptr;
    // One entry for each reference that TearDown has to release. The fixture's own draw object is
    // released separately and must not be added.
    std::vector<RefCounted*> objects;
};

TEST_F(MovieStreamTest, StreamsAreMadeOnlyWhileTheRuntimeIsInitialised) {
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "nested";
    // Initialisation is counted: SetUp and the nested call make two, so it takes both of these
    // calls to shut the runtime down.
    CoUninitialize();
    CoUninitialize();
    MultiMediaStream* stream = nullptr;
    EXPECT_EQ(CreateMultiMediaStream(&stream), CO_E_NOTINITIALIZED);
    EXPECT_EQ(stream, nullptr);
    // S_OK rather than S_FALSE shows that the count had reached zero. This call also balances the
    // CoUninitialize in TearDown.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
}

TEST_F(MovieStreamTest, CallsOutOfOrderOrWithWrongArgumentsFail) {
    MultiMediaStream* stream = nullptr;
    ASSERT_EQ(CreateMultiMediaStream(&stream), S_OK);
    Keep(stream);
    const std::string path = WriteMovie(SolidMovie(3));
    // Until Initialize has succeeded, adding, opening and running are all refused with the same
    // code.
    EXPECT_EQ(stream->AddMediaStream(draw, MediaPurpose::PrimaryVideo, 0, nullptr), MS_E_NOTINIT);
    EXPECT_EQ(stream->OpenFile(path, 0), MS_E_NOTINIT);
    EXPECT_EQ(stream->SetState(StreamState::Run), MS_E_NOTINIT);
    EXPECT_EQ(stream->Initialize(StreamType::Write, 0, nullptr), E_NOTIMPL);
    ASSERT_EQ(stream->Initialize(StreamType::Read, 0, nullptr), S_OK);
    EXPECT_EQ(stream->Initialize(StreamType::Read, 0, nullptr), E_FAIL);
    // A null object is accepted for audio only together with the default renderer flag, which Open
    // passes.
    EXPECT_EQ(stream->AddMediaStream(nullptr, MediaPurpose::PrimaryAudio, 0, nullptr),
              E_INVALIDARG);

    MediaStream* media = nullptr;
    ASSERT_EQ(stream->AddMediaStream(draw, MediaPurpose::PrimaryVideo, 0, &media), S_OK);
    Keep(media);
    EXPECT_EQ(stream->AddMediaStream(draw, MediaPurpose::PrimaryVideo, 0, nullptr), MS_E_PURPOSEID);
    // No audio stream exists, since the attempt to add one failed. The reference held in media was
    // already kept, so the pointer may be reused.
    EXPECT_EQ(stream->GetMediaStream(MediaPurpose::PrimaryAudio, &media), MS_E_NOSTREAM);
    DirectDrawMediaStream* video = nullptr;
    ASSERT_EQ(stream->GetMediaStream(MediaPurpose::PrimaryVideo, &media), S_OK);
    Keep(media);
    ASSERT_EQ(media->QueryInterface(&video), S_OK);
    Keep(video);
    SurfaceDesc format;
    // The frame size is known only once a file is open, so both the format and a sample have to
    // wait for OpenFile.
    EXPECT_EQ(video->GetFormat(&format), MS_E_NOTINIT);
    DirectDrawStreamSample* sample = nullptr;
    EXPECT_EQ(video->CreateSample(nullptr, nullptr, 0, &sample), MS_E_NOTINIT);

    ASSERT_EQ(stream->OpenFile(path, 0), S_OK);
    EXPECT_EQ(stream->OpenFile(path, 0), MS_E_SOURCEALREADYDEFINED);
    EXPECT_EQ(stream->AddMediaStream(nullptr, MediaPurpose::PrimaryAudio, AMMSF_ADDDEFAULTRENDERER,
                                     nullptr),
              MS_E_SOURCEALREADYDEFINED);
    // A size that does not match the structure is refused; the size a new description starts with
    // is accepted.
    format.size = 100;
    EXPECT_EQ(video->GetFormat(&format), E_INVALIDARG);
    EXPECT_EQ(stream->Seek(-1), E_INVALIDARG);
    const Rect rect{0, 0, 2, 2};
    // A rectangle needs a surface to lie in, so it cannot come with a null one.
    EXPECT_EQ(video->CreateSample(nullptr, &rect, 0, &sample), E_INVALIDARG);
    EXPECT_EQ(sample, nullptr);
}

TEST_F(MovieStreamTest, OwnSampleIsAFrameSizedSurfaceInTheDisplayFormat) {
    DirectDrawMediaStream* video = Video(Open(SolidMovie(3), draw));
    SurfaceDesc format;
    ASSERT_EQ(video->GetFormat(&format), S_OK);
    EXPECT_EQ(format.width, 4u);
    EXPECT_EQ(format.height, 2u);
    // The movie stores 24 bits a pixel; the format offered follows the display instead.
    EXPECT_EQ(format.pixelFormat, MakeRgb565Format());

    DirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(video->CreateSample(nullptr, nullptr, 0, &sample), S_OK);
    Keep(sample);
    DrawSurface* surface = nullptr;
    Rect rect;
    ASSERT_EQ(sample->GetSurface(&surface, &rect), S_OK);
    Keep(surface);
    EXPECT_EQ(surface->Width(), 4u);
    EXPECT_EQ(surface->Height(), 2u);
    EXPECT_EQ(surface->Kind(), PixelKind::Rgb565);
    EXPECT_EQ(rect.right, 4);
    EXPECT_EQ(rect.bottom, 2);
}

TEST_F(MovieStreamTest, FramesFollowTheClockAndTheStreamEndsAfterTheLastFramesTime) {
    MultiMediaStream* stream = Open(SolidMovie(3), draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    EXPECT_EQ(Update(sample), MS_E_NOTRUNNING);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    struct Step {
        std::uint32_t ms; // since the run began
        HResult result;
        int frame;
    };
    // At 10 frames a second a frame lasts 100 ms, so 99 still shows frame 0 and 100 shows frame 1.
    // At 300, three full frames, the stream has ended, and the last picture stays on the surface.
    for (const Step step :
         {Step{0, S_OK, 0}, Step{99, S_OK, 0}, Step{100, S_OK, 1}, Step{250, S_OK, 2},
          Step{299, S_OK, 2}, Step{300, MS_S_ENDOFSTREAM, 2}, Step{5000, MS_S_ENDOFSTREAM, 2}}) {
        SCOPED_TRACE(step.ms);
        // The run began with the counter at SetUp's value, so the step is added to that and not to
        // the previous step.
        gNow = 0xFFFFFF00u + step.ms;
        // The Update in the message runs only if the comparison fails.
        EXPECT_EQ(Update(sample), step.result) << MovieResultName(Update(sample));
        EXPECT_EQ(SamplePixel(sample), Through565(FrameColor(step.frame)));
        StreamTime time = 0;
        ASSERT_EQ(stream->GetTime(&time), S_OK);
        // The running time is not held at the duration: it reads 5000 ms in the last step, long
        // after the end. Only Seek limits it.
        EXPECT_EQ(time, StreamTime(step.ms) * kStreamTimePerMillisecond);
    }
    StreamTime duration = 0;
    ASSERT_EQ(stream->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 300 * kStreamTimePerMillisecond);
}

TEST_F(MovieStreamTest, StopHoldsTheTimeRunGoesOnAndSeekMovesTheRunningStream) {
    MultiMediaStream* stream = Open(SolidMovie(3), draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    gNow += 150;
    ASSERT_EQ(stream->SetState(StreamState::Stop), S_OK);
    StreamState state = StreamState::Run;
    ASSERT_EQ(stream->GetState(&state), S_OK);
    EXPECT_EQ(state, StreamState::Stop);
    // Time passing while stopped must not count. After the next run and 60 ms more the stream
    // stands at 210 ms, which is in frame 2.
    gNow += 10000;
    EXPECT_EQ(Update(sample), MS_E_NOTRUNNING);
    StreamTime time = 0;
    stream->GetTime(&time);
    EXPECT_EQ(time, 150 * kStreamTimePerMillisecond);

    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    gNow += 60;
    EXPECT_EQ(Update(sample), S_OK);
    EXPECT_EQ(SamplePixel(sample), Through565(FrameColor(2)));

    // The counter does not move here, so the change back to frame 0 comes from the seek alone.
    ASSERT_EQ(stream->Seek(0), S_OK);
    EXPECT_EQ(Update(sample), S_OK);
    EXPECT_EQ(SamplePixel(sample), Through565(FrameColor(0)));
    ASSERT_EQ(stream->Seek(kStreamTimePerSecond * 60), S_OK);
    stream->GetTime(&time);
    EXPECT_EQ(time, 300 * kStreamTimePerMillisecond) << "kept within the duration";
    EXPECT_EQ(Update(sample), MS_S_ENDOFSTREAM);
}

// The depth stored in the file, and the function that makes the target surface's format.
struct ConversionCase {
    std::uint16_t bits;
    PixelFormat (*format)();
};

class MovieConversionTest : public MovieStreamTest,
                            public ::testing::WithParamInterface<ConversionCase> {};

// The surface belongs to the test and is handed to CreateSample, so the pixels can be read from it
// directly after the update.
TEST_P(MovieConversionTest, StoredPixelsBecomeTheSurfacesFormat) {
    const MovieFields movie = SolidMovie(2, GetParam().bits);
    DrawSurface* surface = MakeSurface(4, 2, GetParam().format());
    MultiMediaStream* stream = Open(movie, draw);
    DirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(Video(stream)->CreateSample(surface, nullptr, 0, &sample), S_OK);
    Keep(sample);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    ASSERT_EQ(Update(sample), S_OK);
    const PixelKind kind = surface->Kind();
    Rgba8 stored = FrameColor(0);
    // SolidFrame drops the low three bits of a channel, turning 200 into 25. The expected colour
    // has to lose them too before it is packed for the surface, which may hold six bits of green.
    if (GetParam().bits == 16) // 5 bits a channel on the way in
        stored = UnpackPixel(PixelKind::Rgb555, PackPixel(PixelKind::Rgb555, stored));
    const Rgba8 expected = UnpackPixel(kind, PackPixel(kind, stored));
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(*surface, x, y), expected) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MovieConversionTest,
    ::testing::Values(ConversionCase{16, MakeRgb565Format}, ConversionCase{24, MakeRgb565Format},
                      ConversionCase{32, MakeRgb565Format}, ConversionCase{16, MakeRgb555Format},
                      ConversionCase{24, MakeRgb555Format}, ConversionCase{32, MakeRgb555Format}));

TEST_F(MovieStreamTest, FramesStretchIntoTheSamplesRectangleInPictureOrder) {
    // A 2 x 2 picture: red, green on top; blue, white below.
    const Rgba8 quadrants[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        MovieFields m;
        m.width = 2;
        m.height = topDown ? -2 : 2;
        std::string rows[2];
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                const Rgba8 c = quadrants[2 * y + x];
                rows[y] += std::string{char(c.b), char(c.g), char(c.r)};
            }
            // Two pixels take 6 bytes, padded here to the 8 of a full row.
            rows[y].resize(avi_test::Stride(m), '\0');
        }
        // A positive height means the bottom row is stored first. Both orders must give the same
        // picture on the surface.
        m.frames = {topDown ? rows[0] + rows[1] : rows[1] + rows[0]};
        DrawSurface* surface = MakeSurface(16, 12, MakeRgb565Format());
        // 8 x 8 pixels, with right and bottom excluded, so a picture pixel covers a block of 4 x
        // 4.
        const Rect rect{4, 2, 12, 10};
        MultiMediaStream* stream = Open(m, draw);
        DirectDrawStreamSample* sample = nullptr;
        ASSERT_EQ(Video(stream)->CreateSample(surface, &rect, 0, &sample), S_OK);
        Keep(sample);
        ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
        ASSERT_EQ(Update(sample), S_OK);
        for (std::uint32_t y = 0; y < 12; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                const bool inside = x >= 4 && x < 12 && y >= 2 && y < 10;
                // Pixel (9, 3) gives row (3 - 2) / 4 = 0 and column (9 - 4) / 4 = 1, which is
                // green. The subtraction is done only inside the rectangle, as it would wrap for
                // smaller unsigned values. Outside it, the new surface must stay black.
                const Rgba8 expected =
                    inside ? quadrants[2 * ((y - 2) / 4) + (x - 4) / 4] : Rgba8{0, 0, 0, 255};
                ASSERT_EQ(PixelAt(*surface, x, y), Through565(expected)) << x << ", " << y;
            }
        }
    }
}

TEST_F(MovieStreamTest, AnEmptyFirstChunkShowsBlackAndEmptyChunksKeepThePicture) {
    MovieFields m = SolidMovie(1);
    m.frames.insert(m.frames.begin(), "");
    // The frames are now empty, solid, empty, due at 0, 100 and 200 ms.
    m.frames.push_back("");
    MultiMediaStream* stream = Open(m, draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    for (const auto& [ms, color] :
         {std::pair{0, Rgba8{0, 0, 0, 255}}, std::pair{100, Through565(FrameColor(0))},
          std::pair{200, Through565(FrameColor(0))}}) {
        gNow = 0xFFFFFF00u + ms;
        ASSERT_EQ(Update(sample), S_OK);
        EXPECT_EQ(SamplePixel(sample), color) << ms;
    }
}

TEST_F(MovieStreamTest, AMovieWithoutFramesEndsAtOnce) {
    MultiMediaStream* stream = Open(SolidMovie(0), draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    // The duration is zero, so the end is reached at time 0. A sample could still be made because
    // its size comes from the headers.
    EXPECT_EQ(Update(sample), MS_S_ENDOFSTREAM);
}

TEST_F(MovieStreamTest, ALostSampleSurfaceIsRestoredAndDrawnAgain) {
    MultiMediaStream* stream = Open(SolidMovie(1), draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    ASSERT_EQ(Update(sample), S_OK);
    DrawSurface* surface = nullptr;
    sample->GetSurface(&surface, nullptr);
    Keep(surface);
    surface->MarkLost();
    // The clock stands still, so the next update finds the same frame due. The zeroed pixel
    // differs from the frame's colour and proves that the frame was drawn again, not skipped as
    // already shown.
    surface->Row16(0)[0] = 0;
    ASSERT_EQ(Update(sample), S_OK);
    EXPECT_EQ(surface->IsLost(), DD_OK);
    EXPECT_EQ(PixelAt(*surface, 0, 0), Through565(FrameColor(0)));
}

TEST_F(MovieStreamTest, AFileCutShortWhilePlayingFailsTheUpdate) {
    MovieFields m;
    // A row takes 192 bytes and a frame 12288, so cutting off 100 bytes damages only the last of
    // the three frames.
    m.width = m.height = 64; // frames larger than any read-ahead of the file
    for (int i = 0; i < 3; ++i)
        m.frames.push_back(avi_test::SolidFrame(m, 1, 2, 3));
    MultiMediaStream* stream = Open(m, draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    ASSERT_EQ(Update(sample), S_OK);
    const std::string path = dir.Path() + "/movie.avi";
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100);
    // Moves on to frame 2, the damaged one. The file was whole when it was opened, so the error
    // can only come from reading the frame.
    gNow += 200;
    EXPECT_EQ(Update(sample), VFW_E_FILE_TOO_SHORT);
}

TEST_F(MovieStreamTest, FailuresToMakeOrDrawTheSurfaceReachTheCaller) {
    MultiMediaStream* stream = Open(SolidMovie(3), draw);
    DirectDrawMediaStream* video = Video(stream);
    DirectDrawStreamSample* sample = nullptr;
    // Set after the stream is open, so that the failure meets the sample's own surface. The
    // surface error is reported as a sample allocation error, whereas the lock error below comes
    // back unchanged.
    Graphics().faults.FailNthCall(GraphicsOp::CreateSurface, 1, DDERR_OUTOFMEMORY);
    EXPECT_EQ(video->CreateSample(nullptr, nullptr, 0, &sample), MS_E_SAMPLEALLOC);
    EXPECT_EQ(sample, nullptr);
    ASSERT_EQ(video->CreateSample(nullptr, nullptr, 0, &sample), S_OK);
    Keep(sample);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    Graphics().faults.FailNthCall(GraphicsOp::Lock, 1, DDERR_SURFACEBUSY);
    EXPECT_EQ(Update(sample), DDERR_SURFACEBUSY);
    // The clock has not moved, so a frame whose drawing failed must not be remembered as shown.
    EXPECT_EQ(Update(sample), S_OK) << "the frame is drawn at the next update";
}

TEST_F(MovieStreamTest, WithoutADisplayDriverTheStreamOpensItsOwn) {
    // The DirectDraw object that the stream makes for itself must go with it, or the count in
    // TearDown would not be zero.
    MultiMediaStream* stream = Open(SolidMovie(1), nullptr);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    ASSERT_EQ(Update(sample), S_OK);
    EXPECT_EQ(SamplePixel(sample), Through565(FrameColor(0)));
}

TEST_F(MovieStreamTest, TheSampleOutlivesTheStreamsReleasedBeforeIt) {
    MultiMediaStream* stream = Open(SolidMovie(2), draw);
    DirectDrawStreamSample* sample = OwnSample(stream);
    ASSERT_EQ(stream->SetState(StreamState::Run), S_OK);
    // Releases all the references kept but the sample's, which stays in the list for TearDown.
    // erase returns the next entry, so the loop advances by hand only when it skips one.
    for (auto it = objects.begin(); it != objects.end();) {
        if (*it == sample) {
            ++it;
            continue;
        }
        (*it)->Release();
        it = objects.erase(it);
    }
    gNow += 100;
    // The sample alone must now keep the movie, its clock and its running state alive: 100 ms into
    // the run it still draws frame 1.
    EXPECT_EQ(Update(sample), S_OK);
    EXPECT_EQ(SamplePixel(sample), Through565(FrameColor(1)));
}

} // namespace
} // namespace platform::movie
