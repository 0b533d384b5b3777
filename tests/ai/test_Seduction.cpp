// A player's creature wins over the neutral creatures it sees, in single player only for the
// first player and its allies, and the chat tells of it.

#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "tests/ai/ControllerTestSupport.h"

#include <string>
#include <vector>

namespace {

class ChatEnvironment : public ServerEnvironment {
public:
    void AddChatText(const char* text) override { mChat.emplace_back(text); }
    std::string GetString(const char* key) const override {
        return std::string(key) == "VektsAWeenie" ? "%s likes you" : key;
    }
    std::vector<std::string> mChat;
};

class SeductionTest : public ControllerTest {
protected:
    ~SeductionTest() override { ShutdownServer(); }
    ChatEnvironment mEnvironment;
};

TEST_F(SeductionTest, NeutralCreaturesInSightJoinTheFirstPlayersSide) {
    mRecording.mAlliances.insert({1, 3, 8});
    ASSERT_TRUE(HostGame(&mObjects, &mEnvironment, false, "Ada"));
    const struct {
        const char* what;
        int32_t player;
        bool wins;
    } cases[] = {
        {"first player", 1, true},
        {"ally of the first player", 3, true},
        {"another player", 2, false},
        {"a neutral itself", 0, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        mEnvironment.mChat.clear();
        const Vector3 at(float(id) * 200.0f, 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, c.player, at);
        Creature* stray = AddCreature(id++, 0, at + Vector3(30, 0, 0));
        stray->SetDisplayName(String("Grub"));
        VObject* hut = AddThing(id++, 0, at + Vector3(0, 30, 0), type_bits::kBuilding);
        ControllerOf(*unit).Update(0.01f);
        EXPECT_EQ(stray->s.mPlayerId, c.wins ? c.player : 0) << c.what;
        EXPECT_EQ(hut->s.mPlayerId, 0) << c.what << ": only creatures";
        EXPECT_EQ(mEnvironment.mChat,
                  c.wins ? std::vector<std::string>{"Grub likes you"} : std::vector<std::string>{})
            << c.what;
    }
}

} // namespace

namespace {

// A scan that saw no neutral creature spares its think the look-ups; a think with no scan
// before it goes through the list as it stands, and wins over one that has become neutral.
TEST_F(SeductionTest, ACreatureThatTurnedNeutralSinceTheScanIsWonOverAtAThinkWithoutAScan) {
    ASSERT_TRUE(HostGame(&mObjects, &mEnvironment, false, "Ada"));
    const Vector3 at(600.0f, 500.0f, 0.0f);
    Creature* unit = AddCreature(1, 1, at);
    Creature* other = AddCreature(2, 2, at + Vector3(30, 0, 0));
    UnitAI& ai = ControllerOf(*unit);
    ai.Update(0.01f);
    ASSERT_FALSE(ai.GetContacts().SawNeutralCreature());
    EXPECT_EQ(other->s.mPlayerId, 2);

    other->SetPlayerId(0);
    ai.Think();
    EXPECT_EQ(other->s.mPlayerId, 1);
    EXPECT_EQ(mEnvironment.mChat.size(), 1u);
}

} // namespace
