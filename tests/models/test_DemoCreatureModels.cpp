// The generated creatures in the game folder load through the motion table as the game loads
// them: three levels of detail sharing one skeleton with every bone their motions name, about
// 300 vertices at full detail, every listed motion, and skinning that moves the body.

#include "ModelTestSupport.h"

#include "common/renderer/Direct3DLitVertex.h"
#include "models/AnimatedModel.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/MotionData.h"
#include "models/MotionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace models_test;

namespace {

struct Expected {
    const char* name;
    const char* directory;
    unsigned bones;
};

const Expected kCreatures[] = {
    {"crawler", "game\\Models\\Crawler\\", 6},
    {"strider", "game\\Models\\Strider\\", 8},
    {"floater", "game\\Models\\Floater\\", 4},
};

// The motion list names folders inside the game folder; the tests run beside it.
std::string ListInBuildFolder(const ScratchFolder& folder) {
    std::ifstream in("game/Models/motions.dat", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string list, line;
    std::istringstream lines(text);
    while (std::getline(lines, line))
        list +=
            line.substr(0, line.find(',') + 1) + "game\\" + line.substr(line.find(',') + 1) + "\n";
    return folder.Write("motions.dat", Bytes().Raw(list.data(), list.size()));
}

// The creature's three levels of detail, made by the table.
std::unique_ptr<AnimatedModel> CreateCreature(MotionTable& table, const Expected& creature) {
    const std::string base = creature.name;
    const String files[] = {base.c_str(), (base + "1").c_str(), (base + "2").c_str()};
    return std::unique_ptr<AnimatedModel>(
        table.CreateModel(creature.directory, files, creature.name, 3));
}

} // namespace

class DemoCreatureModels : public ModelsTest {
protected:
    ScratchFolder mFolder;
    MotionTable mTable{ListInBuildFolder(mFolder).c_str()};
};

TEST_F(DemoCreatureModels, LoadWithTheirMotionsAndMoveWhenAnimated) {
    for (const Expected& creature : kCreatures) {
        SCOPED_TRACE(creature.name);
        std::unique_ptr<AnimatedModel> model = CreateCreature(mTable, creature);
        ASSERT_TRUE(model) << "run from the build folder";
        EXPECT_EQ(model->mBoneCount, creature.bones);
        const int vertices = model->GetModel(0)->mModelData->mPositions.GetCount();
        EXPECT_GT(vertices, 150);
        EXPECT_LT(vertices, 400);
        EXPECT_LT(model->GetModel(2)->mModelData->mPositions.GetCount(), vertices);

        String motion;
        ASSERT_TRUE(mTable.GetMotionName(creature.name, 1, motion));
        const MotionData* walk = mTable.FindMotion(motion);
        ASSERT_TRUE(walk);
        EXPECT_EQ(walk->GetTrackCount(), int(creature.bones));
        for (int level = 0; level < 3; ++level) {
            model->SelectModel(level);
            model->mFramesPerSecond = 35.0f;
            model->PlayMotionOnce(motion, true, false, 0, "", 0.0f, false);
            model->Animate(0.0f);
            const auto& copies = model->GetCurrentModel()->VertexCopies();
            ASSERT_FALSE(copies.empty());
            const Direct3DLitVertex before = *copies.back().front();
            model->Animate(0.2f);
            const Direct3DLitVertex after = *copies.back().front();
            EXPECT_NE(Vector3(before.x, before.y, before.z), Vector3(after.x, after.y, after.z))
                << "level " << level;
        }
    }
}

// The floater's class shoots from (8, 0, 2.85) of its own units: its mouth must be there, low
// under the front of its body, and nothing of it may sink into the ground.
TEST_F(DemoCreatureModels, TheFloatersMouthIsWhereItsShotsLeave) {
    const String files[] = {"floater", "floater1", "floater2"};
    std::unique_ptr<AnimatedModel> model(
        mTable.CreateModel("game\\Models\\Floater\\", files, "floater", 3));
    ASSERT_TRUE(model) << "run from the build folder";
    String motion;
    ASSERT_TRUE(mTable.GetMotionName("floater", 1, motion));
    model->SelectModel(0);
    model->PlayMotionOnce(motion, true, false, 0, "", 0.0f, false);
    model->Animate(0.0f);
    const Vector3 mouth(8.0f, 0.0f, 2.85f);
    float nearest = 1e9f, lowest = 1e9f, highest = -1e9f;
    for (const auto& copies : model->GetCurrentModel()->VertexCopies())
        for (const Direct3DLitVertex* vertex : copies) {
            const Vector3 at(vertex->x, vertex->y, vertex->z);
            nearest = std::min(nearest, (at - mouth).Length());
            lowest = std::min(lowest, at.z);
            highest = std::max(highest, at.z);
        }
    EXPECT_LT(nearest, 2.5f);
    EXPECT_GT(lowest, 0.0f);
    EXPECT_LT(lowest, mouth.z);
    EXPECT_LT(highest, 25.0f) << "it hovers low";
}

// Every model the table makes after the first is a copy of the one it keeps: each copy's bone
// table names its own bones, at the places of the tree the names have, and no other names.
TEST_F(DemoCreatureModels, CopiesNameTheirOwnBones) {
    for (const Expected& creature : kCreatures) {
        SCOPED_TRACE(creature.name);
        std::unique_ptr<AnimatedModel> a = CreateCreature(mTable, creature);
        std::unique_ptr<AnimatedModel> b = CreateCreature(mTable, creature);
        ASSERT_TRUE(a && b) << "run from the build folder";
        std::vector<Bone*> bonesA, bonesB;
        const auto walk = [](auto& self, Bone* bone, std::vector<Bone*>& out) -> void {
            for (; bone; bone = bone->GetNext()) {
                out.push_back(bone);
                self(self, bone->GetChild(), out);
            }
        };
        walk(walk, a->GetRoot(), bonesA);
        walk(walk, b->GetRoot(), bonesB);
        ASSERT_EQ(bonesA.size(), creature.bones);
        ASSERT_EQ(bonesB.size(), creature.bones);
        for (std::size_t i = 0; i < bonesA.size(); ++i) {
            EXPECT_EQ(a->FindBone(bonesA[i]->mName), bonesA[i]) << bonesA[i]->mName.GetText();
            EXPECT_EQ(b->FindBone(bonesA[i]->mName), bonesB[i]) << bonesA[i]->mName.GetText();
        }
        EXPECT_EQ(a->FindBone("NoSuchBone"), nullptr);
    }
}
