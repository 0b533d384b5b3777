// Classes a player may make ("offered": the available flag) set up their visuals as the scenario
// is read, so that making one later is quick; their instances must still set up once per load,
// standing where the scenario puts them, through a whole load, save and load.

#include "tests/world/ScenarioTestRecords.h"
#include "tests/world/VisibleTestSupport.h"
#include "world/ObjectFactory.h"
#include "world/Scenery.h"

#include <map>
#include <sstream>

namespace {

// Scenery that notes where it stood each time the reader told it to set up its visuals.
class SetUpProbe : public Scenery {
public:
    SetUpProbe() = default;
    SetUpProbe(const SetUpProbe& other) : Scenery(other) {}
    GameThing* Clone() const override { return new SetUpProbe(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgVisualsAfterLoad && arg1)
            sSeenAt[s.mId] = s.mPosition;
        return Scenery::HandleMessage(id, arg1, arg2);
    }
    static inline std::map<int32_t, Vector3> sSeenAt;
};

GameThing* MakeProbe() {
    return new SetUpProbe;
}

// The record of scenery with a one-level static model, offered or not.
Bytes SceneryRecord(int32_t id, const Vector3& at, const char* model, bool offered) {
    Bytes record;
    record.I32(id).I32(1).I32(-1).Vec(at).I32(0).F32(8.0f).Vec({0.0f, 0.0f, 4.0f});
    record.I32(3).Field(model).F32(0.0f).I32(0).I32(offered ? 1 : 0);
    return record.Raw(VObjectPart().str()).Raw(SceneryPart().str());
}

Bytes Templates() {
    return Bytes()
        .U32(2)
        .Field("Crate")
        .Field("Scenery")
        .Raw(SceneryRecord(0, Vector3::Zero(), "crate", true).str())
        .Field("Boulder")
        .Field("Scenery")
        .Raw(SceneryRecord(0, Vector3::Zero(), "boulder", false).str());
}

class OfferedClasses : public VisibleFixture {
protected:
    OfferedClasses() {
        SetClassMaker("Scenery", MakeProbe);
        SetUpProbe::sSeenAt.clear();
        mObjects.SetTerrain(&mTerrain);
        GetObjectVisualSettings().modelPath = "M\\";
    }
    ~OfferedClasses() override {
        mObjects.SetTerrain(nullptr);
        SetClassMaker("Scenery", nullptr);
    }

    // How many times each model was loaded since the last call.
    std::map<std::string, int> TakeLoads() {
        std::map<std::string, int> loads;
        for (const std::string& path : mGame.mLoadedModels)
            ++loads[path];
        mGame.mLoadedModels.clear();
        return loads;
    }

    FlatWorldTerrain mTerrain{8}; // 8192 units a side
};

using Loads = std::map<std::string, int>;

TEST_F(OfferedClasses, InstancesSetUpOncePerLoadWhereTheyStand) {
    std::istringstream file(
        Templates()
            .I32(3)
            .I32(0)
            .Field("Scenery")
            .Raw(SceneryRecord(12, {300.0f, 100.0f, 40.0f}, "crate", true).str())
            .I32(0)
            .Field("Scenery")
            .Raw(SceneryRecord(13, {500.0f, 700.0f, 0.0f}, "crate", true).str())
            .I32(1)
            .Field("Scenery")
            .Raw(SceneryRecord(14, {20.0f, 30.0f, 0.0f}, "boulder", false).str())
            .str());
    ASSERT_EQ(mObjects.ReadTemplates(file), 1);
    EXPECT_EQ(TakeLoads(), (Loads{{"M\\crate.sob", 1}})) << "only the offered template";
    ASSERT_EQ(mObjects.ReadInstances(file, 0.0f, 1.0f), 1);
    EXPECT_EQ(TakeLoads(), (Loads{{"M\\crate.sob", 2}})) << "each offered instance as it is read";
    // Set up where each stands: y mirrored, on the ground, not where the record put it.
    ASSERT_EQ(SetUpProbe::sSeenAt.size(), 3u);
    for (int32_t id : {12, 13, 14}) {
        const GameThing* object = mObjects.Find(id);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_EQ(SetUpProbe::sSeenAt[id].x, object->s.mPosition.x) << id;
        EXPECT_EQ(SetUpProbe::sSeenAt[id].y, object->s.mPosition.y) << id;
        EXPECT_EQ(SetUpProbe::sSeenAt[id].z, 0.0f) << id;
    }
    EXPECT_EQ(mObjects.Find(12)->s.mPosition.y, 8092.0f);

    mObjects.SendToAll(MsgInitVisualsAfterLoad, 0, 0); // the game starts
    EXPECT_EQ(TakeLoads(), (Loads{{"M\\boulder.sob", 1}})) << "the rest at the game's start";

    std::ostringstream saved;
    ASSERT_TRUE(mObjects.SaveObjects(saved));
    ObjectDatabase restored;
    mGame.mObjects = &restored;
    std::istringstream templates(Templates().str());
    ASSERT_EQ(restored.ReadTemplates(templates), 1);
    EXPECT_EQ(TakeLoads(), (Loads{{"M\\crate.sob", 1}}));
    std::istringstream section(saved.str());
    ASSERT_TRUE(restored.LoadObjects(section));
    restored.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
    EXPECT_EQ(TakeLoads(), (Loads{{"M\\crate.sob", 2}, {"M\\boulder.sob", 1}}))
        << "a saved game sets each object up once";
    restored.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
    EXPECT_TRUE(TakeLoads().empty()) << "and never again";
    for (int32_t id : {12, 13, 14}) {
        ASSERT_NE(restored.Find(id), nullptr) << id;
        EXPECT_EQ(restored.Find(id)->s.mPosition.y, mObjects.Find(id)->s.mPosition.y) << id;
    }
    mGame.mObjects = &mObjects;
}

} // namespace
