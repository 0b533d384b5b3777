#pragma once
// Shared by the effect tests: a fixture with a database, ground and game installed, the effect
// classes registered, templates of every effect kind, a viewer, and the detail and gore
// switches put back afterwards.

#include "tests/world/MoverTestSupport.h"
#include "units/EffectClasses.h"
#include "units/EffectRecipes.h"
#include "world/ObjectFactory.h"
#include "world/SceneryParts.h"

#include <string>
#include <vector>

// The objects of the class now in the database.
template <typename T>
std::vector<T*> ObjectsOfKind(ObjectDatabase& objects) {
    std::vector<T*> found;
    for (GameThing* object : objects.GetAllObjects())
        if (auto* effect = dynamic_cast<T*>(object))
            found.push_back(effect);
    return found;
}

class EffectFixture : public MoverFixture {
protected:
    EffectFixture() {
        RegisterEffectClasses();
        mRecording.mViewpoint = &mViewer;
        mViewer.SetPosition(Vector3(0.0f, -500.0f, 300.0f));
    }
    ~EffectFixture() override {
        EffectsDetailFactor = mDetail;
        ExtraGoreEnabled = mGore;
        UnregisterEffectClasses();
    }

    // A template of the class, named as the class, as the scenario would hold it.
    GameThing* AddEffectTemplate(const char* className) {
        GameThing* effect = CreateObjectByName(className);
        EXPECT_NE(effect, nullptr) << className;
        effect->mName = className;
        effect->mParentName = className;
        mObjects.AddTemplate(effect);
        return effect;
    }
    // A copy of the named template in the world, set up as its spawner would make it.
    static GameThing* SpawnEffectAt(const char* name,
                                    const Vector3& position = Vector3(100.0f, 200.0f, 0.0f)) {
        return SpawnEffect(name, position);
    }
    // The effects of the class now in the world.
    template <typename T>
    std::vector<T*> InWorld() {
        return ObjectsOfKind<T>(mObjects);
    }
    static void SetDetailSetting(int setting) { EffectsDetailFactor = float(setting + 1) * 0.1f; }

    GameThing mViewer;
    float mDetail = EffectsDetailFactor;
    uint8_t mGore = ExtraGoreEnabled;
};
