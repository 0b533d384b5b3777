#pragma once
// What the input handler reads of the program, as a test sets it, with the pointer services
// recorded instead of moving a real pointer.

#include "ui/InputHandler.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

class FakeInputHost : public InputHost {
public:
    int32_t GetCurrentScreen() const override { return mScreen; }
    bool IsMenuPageActive() const override { return mMenuPageActive; }
    int32_t GetMouseSpeed() const override { return mMouseSpeed; }
    uint8_t GetKeyEvent(int32_t keyCode) const override {
        return keyCode >= 0 && keyCode < int32_t(mKeyMap.size()) ? mKeyMap[std::size_t(keyCode)]
                                                                 : 0;
    }
    int32_t GetScreenWidth() const override { return mWidth; }
    int32_t GetScreenHeight() const override { return mHeight; }
    void CaptureMouse() override { ++mCaptures; }
    void ReleaseCapture() override { ++mReleases; }
    void SetCursorPos(int32_t x, int32_t y) override { mWarps.emplace_back(x, y); }

    int32_t mScreen = 12;
    bool mMenuPageActive = false;
    int32_t mMouseSpeed = 5;
    std::array<uint8_t, 1024> mKeyMap{};
    int32_t mWidth = 640, mHeight = 480;
    int mCaptures = 0, mReleases = 0;
    std::vector<std::pair<int32_t, int32_t>> mWarps;
};
