#pragma once
// A window of its own on the video driver (offscreen in the tests), with the queue drained, so
// a test sees exactly the messages its own input makes.

#include "platform/window/EventInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <vector>

class WindowFixture : public testing::Test {
protected:
    static platform::LResult RecordingProcedure(platform::Window*, uint32_t, platform::WParam,
                                                platform::LParam) {
        return 0;
    }

    void SetUp() override {
        ASSERT_TRUE(platform::StartVideo());
        if (!platform::IsClassRegistered("TestWindow")) {
            ASSERT_TRUE(
                platform::RegisterClass({platform::CS_DBLCLKS, RecordingProcedure, "TestWindow"}));
        }

        mWindow =
            platform::CreateWindow("TestWindow", "Test", platform::WS_VISIBLE, 0, 0, 640, 480);
        ASSERT_NE(mWindow, nullptr);
        Drain();
    }
    void TearDown() override {
        platform::RemoveKeyboardHook();
        platform::DestroyWindow(mWindow);
        Drain();
    }

    // Every message the queue holds now, translated input included.
    std::vector<platform::WindowMessage> Drain() {
        std::vector<platform::WindowMessage> messages;
        platform::WindowMessage message;
        while (platform::PeekMessage(message))
            messages.push_back(message);
        return messages;
    }

    // Only the messages in [first, last].
    std::vector<platform::WindowMessage> DrainRange(uint32_t first, uint32_t last) {
        std::vector<platform::WindowMessage> kept;
        for (const auto& m : Drain())
            if (m.message >= first && m.message <= last)
                kept.push_back(m);
        return kept;
    }

    platform::Window* mWindow = nullptr;
};
