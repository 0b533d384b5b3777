/*
 * Answers queries from public members that a test writes directly, and turns requests into list
 * entries, counters or stored values that it reads back afterwards. A few answers are fixed, such
 * as the 640 x 480 screen and local player 1. Game objects and the spectre belong to the fake and
 * are handed out as raw pointers, so they last only as long as the fake keeps them; fonts are
 * pointers it does not own.
 */
#pragma once
// The application as the game interface and the in-game keys see it, set by the test: a screen,
// a viewpoint, objects, anima and a key map; what the keys ask of the application is recorded.

#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "world/GameThing.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FakeGameIntfHost : public GameIntfHost {
public:
    // A null key is looked up as an empty one, and an unknown key gives an empty string rather
    // than null. The pointer belongs to the entry in mStrings and goes stale when that entry
    // changes.
    const char* GetString(const char* key) override {
        const auto it = mStrings.find(key ? key : "");
        return it == mStrings.end() ? "" : it->second.c_str();
    }
    void ExecuteConsoleCommand(const char* line) override { mConsoleLines.emplace_back(line); }
    void SendChatLine(const char* text) override { mChatLines.emplace_back(text); }
    int32_t GetScreenWidth() const override { return 640; }
    Surface* GetBitmap(const char*) override { return nullptr; }
    BitmapFont* GetInterfaceFont() override { return mFont; }

    bool IsPaused() const override { return mPaused; }
    bool IsInterfaceShown() const override { return true; }
    int32_t GetScreenHeight() const override { return 480; }
    // The view is shorter than the screen: 480 - 332 leaves 148 lines outside it.
    int32_t GetViewHeight() const override { return 332; }
    int32_t GetScreenState() const override { return 12; }
    bool IsNetworkGame() const override { return mNetwork; }
    Spectre* GetLocalSpectre() override { return mSpectre.get(); }
    int32_t GetLocalPlayer() const override { return 1; }
    GameThing* FindObject(int32_t id) override {
        const auto it = mObjects.find(id);
        return it == mObjects.end() ? nullptr : it->second.get();
    }
    bool StaysSelectedOnTaskChange(const GameThing& object) const override {
        return mStaying.count(object.s.mId) != 0;
    }
    // Array parameters are plain pointers in C++, so the caller has to supply room for three
    // floats in each.
    void GetAnima(float amounts[3], float capacities[3]) const override {
        for (int i = 0; i < 3; ++i) {
            amounts[i] = mAnima[size_t(i)];
            capacities[i] = mCapacity[size_t(i)];
        }
    }
    float GetRateFactor() const override { return mRate; }
    InputHandler* GetInput() override { return &mInput; }
    BitmapFont* GetMenuFont() override { return nullptr; }
    void UpdateViewport() override { ++mViewportUpdates; }
    void PlayMessageSound() override { ++mMessageSounds; }
    void SetCursor(int32_t shape) override { mCursor = shape; }
    void CaptureMouse() override { ++mCaptures; }
    void ReleaseCapture() override { ++mReleases; }
    void SetMenuCursor(bool on) override { mMenuCursor = on; }
    void ChangeViewScale(float delta) override { mViewScaleChanges.push_back(delta); }
    void IncreaseTimeScale() override { ++mTimeScaleSteps; }
    // Both directions share one counter, so it holds the net change: two steps up and one down
    // leave 1, and it can go below 0.
    void DecreaseTimeScale() override { --mTimeScaleSteps; }
    void SaveScreenshot(const char* fileName) override { mScreenshots.emplace_back(fileName); }
    void LeaveGameView() override { ++mLeaves; }
    bool IsRevealAll() const override { return mRevealAll; }
    bool AreMinimapClicksOn() const override { return mMinimapClicks; }
    float GetWorldSize() const override { return mWorldSize; }
    uint32_t GetGameTime() const override { return mGameTime; }
    void PlayMinimapSound() override { ++mMinimapSounds; }
    // Asking clears the flag, so a change is reported once: true on the first call and false on
    // the next. This happens even when mHasScript is off and the result is null.
    const std::map<int32_t, std::string>* GetScriptObjectives(bool& changed) override {
        changed = mObjectivesChanged;
        mObjectivesChanged = false;
        return mHasScript ? &mObjectives : nullptr;
    }
    BitmapFont* GetTitleFont() override { return mTitleFont; }
    // A code outside 0 to 1023 gives 0, the same as a key with no event, so mKeyMap is never
    // indexed past its end.
    uint8_t GetKeyEvent(int32_t keyCode) const override {
        return keyCode >= 0 && keyCode < 1024 ? mKeyMap[size_t(keyCode)] : 0;
    }

    GameThing& AddObject(int32_t id) {
        auto object = std::make_unique<GameThing>();
        object->s.mId = id;
        // The reference is taken before the move, because object is null afterwards.
        GameThing& added = *object;
        // An id already in use has its old object destroyed here, and references to that one go
        // stale. Adding other ids does not move an object, as the map holds just the pointer.
        mObjects[id] = std::move(object);
        return added;
    }

    std::map<std::string, std::string> mStrings;
    std::vector<std::string> mConsoleLines, mChatLines, mScreenshots;
    bool mPaused = false, mNetwork = false;
    // A spectre is there from the start; a test without a local one resets this, and
    // GetLocalSpectre then returns null.
    std::unique_ptr<Spectre> mSpectre = std::make_unique<Spectre>();
    std::map<int32_t, std::unique_ptr<GameThing>> mObjects;
    std::set<int32_t> mStaying;
    std::array<float, 3> mAnima{}, mCapacity{};
    float mRate = 1.0f;
    InputHandler mInput;
    std::array<uint8_t, 1024> mKeyMap{};
    std::vector<float> mViewScaleChanges;
    int mViewportUpdates = 0, mMessageSounds = 0, mCaptures = 0, mTimeScaleSteps = 0, mLeaves = 0;
    int32_t mCursor = 0;
    int mReleases = 0;
    bool mMenuCursor = true;
    bool mRevealAll = false, mMinimapClicks = false;
    float mWorldSize = 6144.0f;
    uint32_t mGameTime = 0;
    int mMinimapSounds = 0;
    std::map<int32_t, std::string> mObjectives;
    bool mHasScript = false, mObjectivesChanged = false;
    BitmapFont* mFont = nullptr;
    BitmapFont* mTitleFont = nullptr;
};
