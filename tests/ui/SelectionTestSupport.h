#pragma once
// A game interface over a fake world from above: own, allied and enemy units, buildings, runes
// and crystals placed by world position, clicks and boxes by the screen point over a position,
// and Shift and Control held as the keyboard state says.

#include "platform/Ticks.h"
#include "platform/window/KeyboardState.h"
#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "units/Creature.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace selection_test {

struct ScreenPoint {
    int32_t x, y;
};

// The screen point over a ground position (the fake camera's inverse).
inline ScreenPoint Over(float x, float y) {
    const float scale = 320.0f / FakeInterfaceWorld::kEyeHeight;
    return {int32_t(std::lround(320.0f + x * scale)), int32_t(std::lround(240.0f - y * scale))};
}

class SelectionTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        ASSERT_TRUE(mIntf.Init());
        mIntf.CreateMapPanes();
        SetGameScreenHost(&mHost);
        platform::ResetKeyboardState();
    }
    void TearDown() override {
        mIntf.Shutdown();
        SetGameScreenHost(nullptr);
        platform::ResetKeyboardState();
        platform::SetSteppedTicksForTesting(false);
        SurfaceTest::TearDown();
    }

    template <class T>
    T& Place(int32_t id, int32_t owner, float x, float y, uint32_t bits = 0) {
        auto object = std::make_unique<T>();
        object->s.mId = id;
        object->s.mPlayerId = owner;
        object->s.mPosition = Vector3(x, y, 0.0f);
        object->s.mCollisionRadius = 2.0f;
        object->s.mbTargetable = 1;
        object->ObjectTypeBits |= bits;
        object->vs.mPlacement |= VObject::kSelectable;
        object->mVisible = 1;
        T& placed = *object;
        mHost.mObjects[id] = std::move(object);
        mWorld.mPlayerObjects[owner].push_front(&placed);
        return placed;
    }
    Creature& Unit(int32_t id, int32_t owner, float x, float y, bool engineer = false) {
        Creature& unit = Place<Creature>(id, owner, x, y);
        unit.p.mAiModeFlag = engineer ? 1 : 0;
        unit.p.mMeleeMaxDamage[0] = engineer ? 0 : 5;
        return unit;
    }
    VObject& Building(int32_t id, int32_t owner, float x, float y) {
        return Place<VObject>(id, owner, x, y, type_bits::kBuilding);
    }

    void Hold(uint8_t key, bool down) {
        platform::ApplyKeyMessage(
            {nullptr, down ? platform::WM_KEYDOWN : platform::WM_KEYUP, key, 0, 0});
    }
    void Click(float x, float y) {
        const ScreenPoint p = Over(x, y);
        mIntf.OnLButtonDown(p.x, p.y);
        mIntf.OnLButtonUp(p.x, p.y);
    }
    // A press held past the drag time, then released at the second point.
    void Box(ScreenPoint from, ScreenPoint to) {
        platform::SetSteppedTicksForTesting(true);
        mIntf.OnLButtonDown(from.x, from.y);
        platform::AdvanceTicksForTesting(501);
        mIntf.Draw();
        mIntf.OnLButtonUp(to.x, to.y);
    }
    std::vector<int32_t> Selected() const { return mIntf.mSelection; }

    FakeGameIntfHost mHost;
    FakeInterfaceWorld mWorld{mHost};
    GameIntf mIntf{mHost};
};

} // namespace selection_test
