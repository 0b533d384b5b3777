/*
 * Gives each renderer test a reset graphics environment and checks afterwards that no graphics
 * objects are left over. The callbacks and the log sink are free functions that carry no test
 * object, so their state sits in function-local statics, which SetUp clears. A test sets the
 * answers in Callbacks(), calls Start or StartWindowed, and then examines the counts, the log or
 * the recorder.
 */
#pragma once
// Shared set-up for the renderer's tests: a fresh graphics environment with a recording device,
// the log captured line by line, and the global renderer torn down afterwards.

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/DebugOutput.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/graphics/RefCounted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace renderer_test {

// A static inside an inline function is one object for the whole program, so each source file that
// includes this header sees the same list.
inline std::vector<std::string>& CapturedLog() {
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLogLine(const char* text) {
    std::string line(text);
    // Line ends are stripped so that FindLogLine can compare whole lines; "a\r\n" is stored as
    // "a".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    CapturedLog().push_back(line);
}

// Counts of the application's callbacks, and what they answer.
struct CallbackLog {
    int creates = 0;
    int destroys = 0;
    int32_t lastWidth = 0, lastHeight = 0;
    uint8_t createAnswer = 1;
    uint8_t destroyAnswer = 1;
    bool addTerrainCamera = false; // the create callback adds a "Terrain" camera each time
    CameraDrawCallback terrainDraw = nullptr;
};

inline CallbackLog& Callbacks() {
    static CallbackLog log;
    return log;
}

inline uint8_t CreateCallback(int32_t width, int32_t height) {
    CallbackLog& log = Callbacks();
    ++log.creates;
    log.lastWidth = width;
    log.lastHeight = height;
    // A failed viewport answers 0 whatever createAnswer says, though the call has already been
    // counted.
    if (log.addTerrainCamera) {
        Viewport* viewport = gRenderer.CreateViewport(0, 0, width, height);
        if (!viewport)
            return 0;
        auto* camera = new Camera();
        camera->Set(viewport, "Main Camera");
        camera->mDrawCallback = log.terrainDraw;
        gRenderer.AddCamera("Terrain", camera);
    }
    return log.createAnswer;
}

inline uint8_t DestroyCallback() {
    ++Callbacks().destroys;
    return Callbacks().destroyAnswer;
}

class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        platform::ResetGraphicsEnvironment();
        // The environment points at the fixture's own recorder, which dies with the fixture.
        platform::Graphics().recorder = &mRecorder;
        Callbacks() = CallbackLog{};
        CapturedLog().clear();
        platform::SetDebugOutputSink(CaptureLogLine);
        // Taken last, so that only objects made after the set-up count against the test.
        mLiveObjectsBefore = platform::LiveGraphicsObjects();
    }

    void TearDown() override {
        // Must come before the count below, or objects the renderer still holds would be reported
        // as left behind.
        gRenderer.ReleaseAll();
        // The renderer is global, so hooks and switches set by one test would otherwise carry over
        // to the next.
        gRenderer.mSceneDrawCallback = nullptr;
        gRenderer.mPostDrawCallback = nullptr;
        gRenderer.mShowFrameRate = 0;
        gRenderer.mShowPostedMessages = 0;
        // A failed EXPECT does not return, so the sink and the environment are still reset.
        EXPECT_EQ(platform::LiveGraphicsObjects(), mLiveObjectsBefore)
            << "the teardown left graphics objects behind";
        platform::SetDebugOutputSink(nullptr);
        platform::ResetGraphicsEnvironment();
    }

    bool Start(uint8_t flags = 0) {
        return gRenderer.Initialize(flags, nullptr, CreateCallback, DestroyCallback);
    }

    bool StartWindowed(int32_t width = 640, int32_t height = 480, uint8_t flags = 0) {
        // Window is not called when Initialize fails.
        return Start(flags) && gRenderer.Window(width, height);
    }

    // The log lines that start with the prefix, in order.
    static std::vector<std::string> LogLinesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        // rfind with position 0 can match only at the start of the line; an empty prefix matches
        // every line.
        for (const std::string& line : CapturedLog())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    // Index of the first log line equal to the text, or -1.
    static int FindLogLine(const std::string& text) {
        const auto& lines = CapturedLog();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text)
                return int(i);
        return -1;
    }

    platform::CallRecorder mRecorder;
    int64_t mLiveObjectsBefore = 0;
};

} // namespace renderer_test
