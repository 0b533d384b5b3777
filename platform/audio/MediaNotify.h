#pragma once
// Where the media devices report that a play command has finished: in the game the main window
// (as its multimedia notice), in tests a recorder. Plain function and context, so the window
// code can post the notice without the sound code knowing about windows.

#include <cstdint>

namespace platform::audio {

constexpr uint32_t kMediaNotifySuccessful = 1;
constexpr uint32_t kMediaNotifySuperseded = 2;
constexpr uint32_t kMediaNotifyAborted = 4;
constexpr uint32_t kMediaNotifyFailure = 8;

struct MediaNotifyTarget {
    using Callback = void (*)(void* context, uint32_t code, uint32_t deviceId);
    Callback callback = nullptr;
    void* context = nullptr;

    void Notify(uint32_t code, uint32_t deviceId) const {
        if (callback)
            callback(context, code, deviceId);
    }
};

} // namespace platform::audio
