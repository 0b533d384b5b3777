/*
 * Sets up a command bar that can be clicked without a running game. The fixture places objects in
 * the host, which holds them, and lists them by pointer in the world; templates belong to the
 * world alone. What the bar then asks for ends up in the world's record vectors, where a test
 * reads it back. A test calls Start to bring the interface up, selects units and clicks buttons,
 * and TearDown takes down the interface and the global state.
 */
#pragma once
// A game interface with its command bar over a fake world of class templates (each available
// or not), own and enemy units, buildings, a hive with runes, and a record of what the bar asks
// of the server: rune spells, spawns, hive upgrades and object events.

#include "platform/window/KeyboardState.h"
#include "server/GameMessages.h"
#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "ui/CommandBar.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "units/AnimaPlant.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/HiveBld.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace commandbar_test {

class CommandHost : public FakeGameIntfHost {
public:
    int32_t GetScreenWidth() const override { return mWidth; }
    int32_t GetScreenHeight() const override { return mHeight; }
    // Multiplying before dividing keeps the integer result exact: 480 gives 332 and 600 gives 415.
    int32_t GetViewHeight() const override { return mHeight * 332 / 480; }
    void PlayPanelSound(PanelSound sound) override { mSounds.push_back(sound); }
    std::string GetKeyNameForEvent(int32_t event) const override {
        const auto it = mKeyNames.find(event);
        return it == mKeyNames.end() ? "" : it->second;
    }
    // A null name is looked up as the empty string, and an unknown name gives null. The surfaces
    // stay the property of the test that registers them.
    Surface* GetBitmap(const char* name) override {
        const auto it = mBitmaps.find(name ? name : "");
        return it == mBitmaps.end() ? nullptr : it->second;
    }

    int32_t mWidth = 640, mHeight = 480;
    std::vector<PanelSound> mSounds;
    std::map<int32_t, std::string> mKeyNames;
    std::map<std::string, Surface*> mBitmaps;
};

class CommandWorld : public FakeInterfaceWorld {
public:
    using FakeInterfaceWorld::FakeInterfaceWorld;

    // The index is the place in mTemplates, so it follows the order of the AddTemplate calls. With
    // two templates of one name the first is found.
    int32_t FindTemplateIndex(const char* name) override {
        for (size_t i = 0; i < mTemplates.size(); ++i)
            if (mTemplates[i]->mName == String(name ? name : ""))
                return int32_t(i);
        return -1;
    }
    GameThing* GetTemplateAt(int32_t index) override {
        return index >= 0 && index < int32_t(mTemplates.size()) ? mTemplates[size_t(index)].get()
                                                                : nullptr;
    }
    bool CanPlaceTemplateAt(int32_t index, const Vector3& point) override {
        // The question is recorded before it is answered, so refused places show up in mPlaceTests
        // too.
        mPlaceTests.push_back(index);
        return index >= 0 && point.x >= 0.0f; // the west is a lake
    }
    // The point is ignored: mFountainNear alone decides for any radius that is not negative.
    bool IsFountainWithin(const Vector3&, float radius) override {
        return mFountainNear && radius >= 0.0f;
    }
    // Only player 1 can have a hive here, which is why Hive places its building for owner 1.
    GameThing* GetPlayerHive(int32_t player) override { return player == 1 ? mHive : nullptr; }
    void UseRune(const gamemsg::RuneAction& action) override { mRunes.push_back(action); }
    void UpgradeHive(GameThing& hive) override { mUpgrades.push_back(hive.s.mId); }
    // Nothing is created. The request is recorded and the caller gets mSpawnResult, which is null
    // unless the test sets it, as for a spawn that failed.
    GameThing* SpawnForArmy(int32_t army, const char* className, const Vector3& point) override {
        mSpawns.push_back({army, className, point});
        return mSpawnResult;
    }
    void SendObjectEvent(int32_t id, uint8_t value) override { mEvents.push_back({id, value}); }

    // The returned reference stays good when more templates are added, because the vector moves
    // only the pointers and not the objects.
    template <class T>
    T& AddTemplate(const char* name, bool available = true) {
        auto object = std::make_unique<T>();
        object->mName = String(name);
        object->s.mbAvailable = available ? 1 : 0;
        T& added = *object;
        mTemplates.push_back(std::move(object));
        return added;
    }

    struct Spawn {
        int32_t army;
        std::string className;
        Vector3 point;
    };
    std::vector<std::unique_ptr<GameThing>> mTemplates;
    std::vector<int32_t> mPlaceTests;
    bool mFountainNear = false;
    GameThing* mHive = nullptr;
    GameThing* mSpawnResult = nullptr;
    std::vector<gamemsg::RuneAction> mRunes;
    std::vector<int32_t> mUpgrades;
    std::vector<Spawn> mSpawns;
    std::vector<std::pair<int32_t, uint8_t>> mEvents;
};

class CommandBarTest : public surface_test::SurfaceTest {
protected:
    // The keyboard state and the screen host are global, so they are set here and cleared in
    // TearDown to keep one test from leaking into the next.
    void SetUp() override {
        SurfaceTest::SetUp();
        platform::ResetKeyboardState();
        SetGameScreenHost(&mHost);
    }
    void TearDown() override {
        // The interface shuts down first, while the screen host is still registered.
        mIntf.Shutdown();
        SetGameScreenHost(nullptr);
        platform::ResetKeyboardState();
        SurfaceTest::TearDown();
    }
    // A failed assertion leaves only this helper, so the map panes are not created, but the
    // calling test runs on.
    void Start() {
        ASSERT_TRUE(mIntf.Init());
        mIntf.CreateMapPanes();
    }

    // Gives an object what it needs to be found and selected, then stores it under its id in the
    // host. The plain reference is taken before the pointer is moved away. Use each id once: a
    // second object would replace the first in mObjects while mPlayerObjects still lists the old
    // one. The newest object comes first in its owner's list.
    template <class T>
    T& Place(int32_t id, int32_t owner, const char* className, uint32_t bits) {
        auto object = std::make_unique<T>();
        object->s.mId = id;
        object->s.mPlayerId = owner;
        object->s.mbTargetable = 1;
        object->mName = String(className);
        object->ObjectTypeBits |= bits;
        object->vs.mPlacement |= VObject::kSelectable;
        object->mVisible = 1;
        T& placed = *object;
        mHost.mObjects[id] = std::move(object);
        mWorld.mPlayerObjects[owner].push_front(&placed);
        return placed;
    }
    Creature& Unit(int32_t id, int32_t owner, const char* className = "ABA",
                   bool engineer = false) {
        Creature& unit = Place<Creature>(id, owner, className, type_bits::kCreature);
        unit.p.mAiModeFlag = engineer ? 1 : 0;
        return unit;
    }
    Building& Structure(int32_t id, int32_t owner, const char* className, float progress = 1.0f) {
        Building& building = Place<Building>(id, owner, className, type_bits::kBuilding);
        building.mBuildProgress = progress;
        return building;
    }
    // The last hive placed becomes the one GetPlayerHive returns for player 1.
    HiveBld& Hive(int32_t id, const char* className = "HiveBld1", float progress = 1.0f) {
        HiveBld& hive =
            Place<HiveBld>(id, 1, className, type_bits::kBuilding | type_bits::kHiveBld);
        hive.mBuildProgress = progress;
        mWorld.mHive = &hive;
        return hive;
    }
    // Place the hive first, since the rune's id goes into the given slot of the current hive.
    // Without a hive the rune exists but lies in no slot. The level is kept in mCharges.
    Rune& StoredRune(int32_t id, uint32_t kind, uint32_t level, int slot) {
        Rune& rune = Place<Rune>(id, 1, "BattleRune", type_bits::kRune);
        rune.mType = kind;
        rune.mCharges = level;
        if (auto* hive = dynamic_cast<HiveBld*>(mWorld.mHive))
            hive->mRuneSlots[slot] = uint32_t(id);
        return rune;
    }
    // The selection is written straight into the interface, so the bar's mode has to be brought up
    // to date by hand.
    void Select(std::vector<int32_t> ids) {
        mIntf.mSelection = std::move(ids);
        mIntf.UpdateCommandBarMode();
    }
    CommandBar& Bar() { return *mIntf.GetCommandBar(); }
    // A click on a button, in panel coordinates as the interface hands them on.
    bool ClickButton(int index, bool right = false) {
        // Button rectangles are relative to the bar, so both origins are added, plus one to land
        // inside the edge: a bar at 100 with a button at 10 is clicked at 111. Only the release of
        // the mouse button is sent.
        const platform::Rect& bar = Bar().GetRect();
        const platform::Rect& r = Bar().GetButton(index).rect;
        const int32_t x = bar.left + r.left + 1, y = bar.top + r.top + 1;
        return right ? Bar().OnRButtonUp(x, y) : Bar().OnLButtonUp(x, y);
    }
    // Gives the first button with that code, or -1 when none shows it, which must not be passed on
    // to ClickButton.
    int IndexOf(int32_t code) {
        for (int i = 0; i < CommandBar::kButtonCount; ++i)
            if (Bar().GetButton(i).code == code)
                return i;
        return -1;
    }
    // Shift goes in as a key message, so it stays down for later clicks until it is released or
    // TearDown resets the keyboard.
    void HoldShift(bool down) {
        platform::ApplyKeyMessage(
            {nullptr, down ? platform::WM_KEYDOWN : platform::WM_KEYUP, platform::VK_SHIFT, 0, 0});
    }

    // The order matters: the world and the interface are built on the host, so it must be
    // constructed before them and destroyed after them.
    CommandHost mHost;
    CommandWorld mWorld{mHost};
    GameIntf mIntf{mHost};
};

} // namespace commandbar_test
