// The game interface's save section: the map knowledge, then the message list. A part that is
// missing or fails fails the section, and a damaged message list is refused on loading.

#include "foundation/SaveGameFile.h"
#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "ui/GameIntf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Checks the save section byte by byte, with expected files put together from raw 32-bit integers
// and plain text. The map knowledge is never decoded: it is cut from the save of a fresh
// interface, whose last four bytes are the count of an empty message list. Good or damaged lists
// are then appended to that prefix and loaded into a new interface.
std::string I32(int32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

class GameIntfSaveTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        mIntf = MakeInterface();
    }
    void TearDown() override {
        mIntf->Shutdown();
        SurfaceTest::TearDown();
    }
    // The map panes are created here because the section cannot be saved or loaded without them.
    // The caller has to call Shutdown on the result before the fixture takes the renderer down.
    std::unique_ptr<GameIntf> MakeInterface() {
        auto intf = std::make_unique<GameIntf>(mHost);
        EXPECT_TRUE(intf->Init());
        intf->CreateMapPanes();
        return intf;
    }
    // Saves the interface; the file's bytes, or "" when the save failed.
    std::string Save(const GameIntf& intf, const std::string& name) {
        SaveGameFile out;
        // The chain stops at the first failure, and Commit comes last, so the file is read back
        // only when the whole section was written.
        if (!out.Create(PathOf(name)) || !intf.Save(out) || !out.Commit())
            return "";
        return Read(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    bool Load(GameIntf& intf, const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before it is opened for reading.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        SaveGameFile in;
        return in.OpenForReading(PathOf(name)) && intf.Load(in);
    }

    FakeGameIntfHost mHost;
    std::unique_ptr<GameIntf> mIntf;
};

TEST_F(GameIntfSaveTest, TheLogComesBackAfterTheMapKnowledge) {
    const std::string fresh = Save(*mIntf, "fresh.sav");
    ASSERT_GE(fresh.size(), 4u);
    const std::string knowledge = fresh.substr(0, fresh.size() - 4); // then an empty list
    mIntf->AddChatLine("Ada: hold the ford", 1);
    mIntf->AddChatLine(nullptr, -1); // a line without text is kept as an empty one
    const std::string bytes = Save(*mIntf, "log.sav");
    // A list is its count followed by records of length, text and colour. The first text has 18
    // characters; the null one is written as length 0 with no text bytes, then its colour -1.
    EXPECT_EQ(bytes,
              knowledge + I32(2) + I32(18) + "Ada: hold the ford" + I32(1) + I32(0) + I32(-1));

    auto loaded = MakeInterface();
    ASSERT_TRUE(Load(*loaded, "log.sav", bytes));
    MessageList& messages = *loaded->GetMessageList();
    ASSERT_EQ(messages.Count(), 2u);
    int32_t colour = 0;
    EXPECT_STREQ(messages.Get(0, colour), "Ada: hold the ford");
    EXPECT_EQ(colour, 1);
    EXPECT_STREQ(messages.Get(1, colour), "");
    EXPECT_EQ(colour, -1);
    loaded->Shutdown();
}

TEST_F(GameIntfSaveTest, AMissingOrFailingPartFailsTheSection) {
    GameIntf bare(mHost); // no map panes yet
    SaveGameFile out;
    ASSERT_TRUE(out.Create(PathOf("bare.sav")));
    EXPECT_FALSE(bare.Save(out));
    SaveGameFile in;
    std::ofstream(PathOf("empty.sav"), std::ios::binary) << I32(0);
    ASSERT_TRUE(in.OpenForReading(PathOf("empty.sav")));
    EXPECT_FALSE(bare.Load(in));

    mIntf->AddChatLine("lost", -1);
    // The interface is complete here, so the file alone can make the save fail.
    SaveGameFile unopened; // every write fails
    EXPECT_FALSE(mIntf->Save(unopened));
}

TEST_F(GameIntfSaveTest, ADamagedMessageListIsRefused) {
    const std::string saved = Save(*mIntf, "fresh.sav");
    const std::string knowledge = saved.substr(0, saved.size() - 4);
    // One whole record without a count: length 2, the text, colour 3.
    const std::string good = I32(2) + "ok" + I32(3);
    const struct {
        const char* name;
        std::string messages;
        // How many messages the list holds after the refused load. Records read before the damage
        // stay: a count of 3 followed by two records fails but leaves 2. The record of 984
        // characters is complete in the file and is refused for its length alone.
        uint32_t kept;
    } cases[] = {
        {"CountPastTheRecords", I32(3) + good + good, 2},
        {"NegativeCount", I32(-2), 0},
        {"LengthPastTheFile", I32(1) + I32(900) + "short", 0},
        {"LengthPastTheBuffer", I32(1) + I32(984) + std::string(984, 'a') + I32(0), 0},
        {"NoMessageList", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new interface for each case, so the count shows only what this load added.
        auto loaded = MakeInterface();
        EXPECT_FALSE(Load(*loaded, c.name, knowledge + c.messages));
        EXPECT_EQ(loaded->GetMessageList()->Count(), c.kept);
        loaded->Shutdown();
    }
}

} // namespace
