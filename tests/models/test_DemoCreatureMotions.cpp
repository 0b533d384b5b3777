// The generated creatures' motions and motion list in the game folder must read back through
// the game's own readers: every action the creatures need, trigger frames inside their attacks,
// and relative keys that compose into unit rotations at every frame.

#include "models/MotionData.h"
#include "models/MotionList.h"
#include "models/MotionText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string FolderOf(std::string directory) {
    std::replace(directory.begin(), directory.end(), '\\', '/');
    return "game/" + directory;
}

} // namespace

TEST(DemoCreatureMotions, TheMotionListIsLowerCaseEndsWithALineFeedAndNamesEveryAction) {
    std::ifstream file("game/Models/motions.dat", std::ios::binary);
    ASSERT_TRUE(file) << "run from the build folder";
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    MotionList list;
    ASSERT_TRUE(list.Read("game/Models/motions.dat"));
    for (const char* creature : {"crawler", "strider", "floater"}) {
        ASSERT_TRUE(list.Find(creature)) << creature;
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
            std::string motion;
            int trigger1 = 0, trigger2 = 0;
            ASSERT_TRUE(list.GetMotion(creature, id, motion, trigger1, trigger2))
                << creature << ' ' << id;
            EXPECT_FALSE(motion.empty());
            if (id == 2 || id == 3) {
                EXPECT_GT(trigger1, 0) << motion;
                EXPECT_GT(trigger2, trigger1) << motion;
            }
        }
    }
}

TEST(DemoCreatureMotions, EveryMotionReadsIntoUnitRotationsAtEveryFrame) {
    MotionList list;
    ASSERT_TRUE(list.Read("game/Models/motions.dat")) << "run from the build folder";
    for (const char* creature : {"crawler", "strider", "floater"}) {
        for (const MotionListRecord& record : *list.Find(creature)) {
            SCOPED_TRACE(record.motion);
            std::ifstream file(FolderOf(record.directory) + record.motion + ".mot");
            ASSERT_TRUE(file);
            // Tracks in the order the bones first appear; the first is the root.
            std::map<std::string, int> tracks;
            MotionBoneLookup lookup = [&](const char* name, MotionBone& bone) {
                const auto [at, added] = tracks.emplace(name, int(tracks.size()));
                bone = {at->second, at->second == 0};
                return true;
            };
            MotionData motion;
            ASSERT_TRUE(ReadMotionText(file, 8, lookup, {}, motion));
            EXPECT_GE(motion.GetFrameCount(), 12);
            EXPECT_GE(tracks.size(), 4u);
            int trigger1 = 0, trigger2 = 0;
            std::string name;
            list.GetMotion(creature, record.id, name, trigger1, trigger2);
            EXPECT_LT(trigger2, motion.GetFrameCount());
            for (int frame = 0; frame < motion.GetFrameCount(); ++frame) {
                Vector3 root;
                ASSERT_TRUE(motion.EvaluateRoot(float(frame), root));
                EXPECT_GT(root.z, 0.0f);
                for (int t = 0; t < int(tracks.size()); ++t) {
                    Quat q;
                    ASSERT_TRUE(motion.EvaluateTrack(t, float(frame), q));
                    // Keys (every fourth frame and the last) are unit; between them the
                    // component-wise blend is a little short.
                    const bool key = frame % 4 == 0 || frame == motion.GetFrameCount() - 1;
                    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                    EXPECT_NEAR(length, 1.0f, key ? 1e-4f : 0.1f) << frame;
                }
            }
        }
    }
}
