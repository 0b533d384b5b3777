#pragma once
// Shared by the tests of objects that make other objects (deaths, launchers, random spawns): a
// game link that records announcements, effect set-ups and creature deaths, and a fixture with
// templates at hand.

#include "tests/world/VisibleTestSupport.h"
#include "world/Scenery.h"

#include <map>
#include <string>
#include <vector>

class SpawnGame : public FakeGame {
public:
    void BroadcastObjectCreated(GameThing& object) override {
        mAnnounced.push_back(object.mName.GetText());
    }
    CreatureDeath GetCreatureDeath(const VObject& creature) const override {
        auto it = mDeaths.find(&creature);
        return it == mDeaths.end() ? CreatureDeath{} : it->second;
    }
    void SetUpExplosion(GameThing&, float size) override {
        mEffects.push_back("explosion " + std::to_string(size));
    }
    void SetUpBloodyBits(GameThing&, int32_t kind, float size) override {
        mEffects.push_back("blood " + std::to_string(kind) + " " + std::to_string(size));
    }

    std::vector<std::string> mAnnounced;
    std::map<const VObject*, CreatureDeath> mDeaths;
};

class SpawnFixture : public VisibleFixture {
protected:
    SpawnFixture() {
        mSpawnGame.mObjects = &mObjects;
        SetWorldGame(&mSpawnGame);
    }
    ~SpawnFixture() override { SetWorldGame(nullptr); }

    template <typename T>
    T* AddTemplate(T* object, const char* name) {
        object->mName = name;
        mObjects.AddTemplate(object);
        return object;
    }
    void AddEffectTemplate(const char* name) { AddTemplate(new EffectThing, name); }
    // The live objects made from the template of the name.
    std::vector<GameThing*> Made(const char* name) {
        std::vector<GameThing*> made;
        for (GameThing* object : mObjects.GetAllObjects())
            if (object->mName == name && object->s.mbActive)
                made.push_back(object);
        return made;
    }

    SpawnGame mSpawnGame;
    WorldLogCapture mLog;
};
