/*
 * Pins the bytes of the script's section in a save and the way back from them. The fixture saves
 * the running script through a real file and returns the bytes, and can feed any bytes to a load,
 * so the tests compare, restore or damage them. The section holds state but not the rules: the
 * same script has to be loaded before its saved state is read.
 */
#include "tests/platform/TempDirectory.h"
#include "tests/server/ScriptTestSupport.h"

#include <fstream>
#include <iterator>

using namespace script_test;
using namespace script_item;

namespace {

class ScriptSaveTest : public ScriptFixture {
protected:
    // The file is committed before it is read back, so the bytes are those of a finished save. The
    // checks are EXPECT ones because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    std::string SaveBytes() {
        const std::string path = mDirectory.Path() + "/script.sav";
        SaveGameFile file;
        EXPECT_TRUE(file.Create(path));
        EXPECT_TRUE(mScript.Save(file));
        EXPECT_TRUE(file.Commit());
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the answer of the load, so a test can expect a refusal.
    bool LoadBytes(const std::string& bytes) {
        const std::string path = mDirectory.Path() + "/load.sav";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading.
        std::ofstream(path, std::ios::binary) << bytes;
        SaveGameFile file;
        EXPECT_TRUE(file.OpenForReading(path));
        return mScript.Load(file);
    }
    // Variables int, float, text, text; a start rule that fills them and starts two timers
    // and two texts; a timer rule that adds a text.
    Script Sample() {
        Rule start{0,
                   {Int(-5), Item(kStoreVariable, 0), Float(2.5f), Item(kStoreVariable, 1),
                    Text("abc"), Item(kStoreVariable, 2), Int(1500), Action(3), Int(500), Action(3),
                    Text("first"), Action(40), Text("second"), Action(40)}};
        Rule timer{2, {Text("later"), Action(40)}};
        return Script{{1, 2, 3, 3}, {{start, timer}}};
    }

    TempDirectory mDirectory;
};

TEST_F(ScriptSaveTest, TheSectionIsWrittenFieldByField) {
    Load(Sample());
    mScript.Start();
    // At 1.25 the timer of 500 has fired and is gone, and its rule has added "later" as text 3.
    // The timer of 1500 still waits, with 1.5 in the save.
    mScript.Process(1.25f);
    // The variables come first with neither count nor types, so a reader has to know both from the
    // loaded script. Texts have their length in front; timers and texts have their count.
    const std::string expected = Bytes()
                                     .I32(-5)
                                     .F32(2.5f)
                                     .U32(3)
                                     .Raw("abc")
                                     .U32(0) // a text variable with no text
                                     .U32(1)
                                     .U32(0)
                                     .I32(1500)
                                     .F32(1.5f)
                                     .I32(1)
                                     .F32(1.25f)
                                     .F32(1.25f)
                                     .U32(3)
                                     .I32(1)
                                     .U32(5)
                                     .Raw("first")
                                     .I32(2)
                                     .U32(6)
                                     .Raw("second")
                                     .I32(3)
                                     .U32(5)
                                     .Raw("later")
                                     .str();
    EXPECT_EQ(SaveBytes(), expected);
}

TEST_F(ScriptSaveTest, ALoadedScriptFiresTheNextTimerAtTheSameClockAndKeepsItsTextKeys) {
    Load(Sample());
    mScript.Start();
    mScript.Process(1.25f);
    const std::string saved = SaveBytes();

    mScript.Clear();
    Load(Sample()); // read again, as a save is loaded: then the saved state
    ASSERT_TRUE(LoadBytes(saved));
    EXPECT_EQ(SaveBytes(), saved);
    EXPECT_FLOAT_EQ(mScript.GetClock(), 1.25f);
    // The clock goes to 1.45, short of the 1.5 the timer waits for; the next 0.1 passes it and
    // adds the fourth text.
    mScript.Process(0.2f);
    EXPECT_EQ(mScript.GetTexts().size(), 3u);
    mScript.Process(0.1f);
    EXPECT_EQ(mScript.GetTexts().size(), 4u);
    EXPECT_EQ(mScript.GetTexts().rbegin()->first, 4); // after the largest key loaded
}

// The first cut leaves "sec" behind a length of 6; the second ends after 10 bytes, two into the
// length of the first text variable. The huge length and count have no data behind them. Saving
// again after each refusal must give the old bytes, so a load may not apply the part it could
// read.
TEST_F(ScriptSaveTest, ADamagedSectionIsRefusedAndChangesNothing) {
    Load(Sample());
    mScript.Start();
    const std::string saved = SaveBytes();
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in the texts", saved.substr(0, saved.size() - 3)},
        {"cut in the variables", saved.substr(0, 10)},
        {"huge text length", Bytes().I32(1).F32(1.0f).U32(0x7FFFFFF0).str()},
        {"huge timer count", Bytes().I32(1).F32(1.0f).U32(0).U32(0).U32(0x10000000).str()},
    };
    for (const Case& c : cases) {
        WorldLogCapture log;
        EXPECT_FALSE(LoadBytes(c.bytes)) << c.name;
        EXPECT_EQ(SaveBytes(), saved) << c.name;
    }
}

} // namespace
