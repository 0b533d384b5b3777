/*
 * Writes small .KAV scenario files, good and spoiled, and checks what ReadScenarioFile makes of
 * them. KavParts holds the sections of a good file; a test changes one, Build joins them in file
 * order, and the fixture's Read stores the bytes on disk and reads them into the objects, terrain,
 * script and context it owns. Good files are judged by the resulting world and log, bad ones by
 * their log line and by nothing being left loaded. The victory rule, the environment block and the
 * record sizes are also tested directly, without a whole file.
 */
#include "terrain/TerrainEngine.h"
#include "tests/platform/TempDirectory.h"
#include "tests/terrain/TerrainTestMaps.h"
#include "tests/world/ScenarioTestRecords.h"
#include "world/KeyPoint.h"
#include "world/ObjectFactory.h"
#include "world/ObjectTypeBits.h"
#include "world/PlaceholderThing.h"
#include "world/ScenarioFile.h"
#include "world/ScenarioRecordSizes.h"
#include "world/VObject.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace {

constexpr uint32_t kCells = 256; // the 4 x 4 quadrant test map

// A whole record of the class: a valid visible-object part where the class is built, filler
// for the placeholders.
Bytes ClassRecord(const char* className, int32_t id, float x, float y) {
    // The common part comes first, and the rest is filled up to the class's full size. A Spectre
    // has 476 - 92 = 384 bytes of filler.
    Bytes record = ThingRecord(id, x, y);
    int32_t rest = GetScenarioRecordSize(className) - kGameThingRecordBytes;
    // The object is made only to see from its type bits whether the class reads a visible-object
    // part.
    std::unique_ptr<GameThing> probe(CreateObjectByName(className));
    char filler = '\x07';
    if (probe && (probe->ObjectTypeBits & type_bits::kVObject)) {
        record.Raw(VObjectPart().str());
        rest -= VObject::kScenarioPartSize;
        // A built class reads these bytes as real values, so they must be zeros. A placeholder
        // only steps over them and can take any filler.
        filler = '\0';
    }
    // A negative rest turned into size_t would ask for an enormous string, so it is held at 0 or
    // more.
    return record.Raw(std::string(size_t(std::max(rest, 0)), filler));
}

ScenarioEnvironment DemoEnvironment() {
    ScenarioEnvironment e;
    // With the 240 s day this gives 60 / 240 = 0.25, the time the day/night clock must show after
    // loading.
    e.startSeconds = 60;
    e.dayNight.dayLength = 240;
    // The sunset has to leave a cycle the reader can set up: 96 works with the 240 s day, while
    // the bad-file case with 200 is refused.
    e.dayNight.sunsetSeconds = 96;
    e.dayNight.sky[0][0] = 0x1A0;
    e.dayNight.sky[0][1] = 0x50;
    e.dayNight.sky[0][2] = 0xC0;
    e.cloudOffset[0] = 1.25f;
    e.cloudOffset[1] = 2.5f;
    e.cloudSpeed[0] = 0.5f;
    e.cloudSpeed[1] = 0.25f;
    e.cloudScale = 3.0f;
    e.cloudHeight = 400.0f;
    const float water[3] = {0.5f, 0.05f, 0.03f};
    std::memcpy(e.waterSettings, water, sizeof water);
    // Phase 0 of wave 1 is left unset, and the test of the terrain's waves expects 0 for it.
    e.waveFirst[0] = 0.8f; // wave 1: amplitude, frequency, phase
    e.waveFirst[1] = 2.9f;
    e.waveSecond[0] = 0.5f; // wave 2
    e.waveSecond[1] = 1.5f;
    e.waveSecond[2] = 0.5f;
    e.music[0] = 4;
    return e;
}

// The sections of a small good scenario, kept apart so the tests can spoil each one.
struct KavParts {
    // The file opens with a signature of 0 and version 9, and the reader refuses other values.
    Bytes head = Bytes().U32(0).U32(9);
    std::string environmentName = "Demo";
    ScenarioEnvironment environment = DemoEnvironment();
    uint32_t victoryCode = 1;
    std::string terrainName = "demo.ter";
    uint32_t cellsPerRow = kCells, cellsPerColumn = kCells;
    uint32_t textureRecords = 1;
    // The map counts texture records from 1, so 1 means the only record. A 2 would name a missing
    // record, and 0 needs no record at all.
    uint8_t mapByte = 1;
    Bytes templates = Bytes()
                          .U32(2)
                          .Field("Rock")
                          .Field("Scenery")
                          .Raw(ClassRecord("Scenery", 0, 0, 0).str())
                          .Field("Spectre")
                          .Field("Spectre")
                          .Raw(ClassRecord("Spectre", 0, 0, 0).str());
    // All three numbers are zero because the reader accepts only an empty script.
    Bytes script = Bytes().U32(0).U32(0).U32(0);
    // One layer with two instances and a closing zero marker. Each instance gives the index of its
    // template, its class name and its record, so index 0 makes the first one a Rock.
    Bytes layers = Bytes()
                       .U32(1)
                       .Field("Main", 256)
                       .I32(2)
                       .I32(0)
                       .Field("Scenery")
                       .Raw(ClassRecord("Scenery", 1, 300.0f, 1000.0f).str())
                       .I32(1)
                       .Field("Spectre")
                       .Raw(ClassRecord("Spectre", 2, 900.0f, 96.0f).str())
                       .U32(0);

    std::string Build() const {
        Bytes out = head;
        out.Field(environmentName).I32(-1);
        std::ostringstream block;
        WriteScenarioEnvironment(block, environment);
        // The zero after the victory code is the marker that must come before the elevation
        // section.
        out.Raw(block.str()).U32(victoryCode).U32(0);
        out.Field(terrainName, 256).U32(cellsPerRow).U32(cellsPerColumn);
        out.U32(textureRecords);
        // Each texture record is 420 bytes: a 32-byte name, a 4-byte number and 384 bytes of
        // zeros.
        for (uint32_t i = 0; i < textureRecords; ++i)
            out.Field("grass").I32(0).Raw(std::string(12 * 32, '\0'));
        // One byte covers a block of two by two cells, so 256 x 256 cells need 128 x 128 = 16384
        // bytes.
        out.U32(0).Raw(std::string(size_t(cellsPerRow) * cellsPerColumn / 4, char(mapByte)));
        out.U32(0).Raw(templates.str()).U32(0).Raw(script.str()).Raw(layers.str());
        return out.str();
    }
};

class ScenarioFileTest : public WorldFixture {
protected:
    ScenarioFileTest() : mDirectory(true) {
        std::filesystem::create_directories("Terrain");
        std::filesystem::create_directories("Scenarios");
        // The map has to be on disk before the first Read, because the good scenario names
        // demo.ter. Its four quadrants a side make a world 4096 units wide.
        MakeFlatMap(4, 4, 12).WriteTo("Terrain/demo.ter");
    }

    int Read(const std::string& bytes, bool readLayers = true, bool readScript = true) {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the reader opens it. Binary mode keeps bytes that look like line ends
        // unchanged.
        std::ofstream("Scenarios/test.kav", std::ios::binary) << bytes;
        return ReadScenarioFile("test.kav", &mObjects, mTerrain, &mScript, readLayers, readScript,
                                mContext);
    }

    // Being declared first, the directory is destroyed last, after the terrain and script read
    // from it.
    TempDirectory mDirectory;
    std::unique_ptr<TerrainEngine> mTerrain;
    std::unique_ptr<ScenarioScriptSection> mScript;
    ScenarioReadContext mContext;
    WorldLogCapture mLog;
};

} // namespace

TEST_F(ScenarioFileTest, AGoodFileLogsItsSectionsInOrder) {
    ASSERT_EQ(Read(KavParts().Build()), 1);
    const std::vector<std::string> expected = {"Reading KAV file test.kav",
                                               "reading Demo",
                                               "reading grass",
                                               "Initializing terrain engine.",
                                               "Reading KAV templates...",
                                               "Reading KAV layers..."};
    size_t from = 0;
    for (const std::string& line : expected) {
        // The search starts where the last match ended, so a line that was logged too early counts
        // as missing.
        const size_t at = mLog.GetText().find(line, from);
        ASSERT_NE(at, std::string::npos) << line << " missing or out of order";
        from = at + line.size();
    }
    EXPECT_FALSE(mLog.Contains("***"));
}

TEST_F(ScenarioFileTest, AGoodFileFillsTheWorldAndMirrorsInstances) {
    ASSERT_EQ(Read(KavParts().Build()), 1);
    ASSERT_NE(mTerrain, nullptr);
    ASSERT_NE(mScript, nullptr);
    EXPECT_EQ(mObjects.GetTemplateCount(), 2);
    GameThing* rock = mObjects.Find(1);
    GameThing* spectre = mObjects.Find(2);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(spectre, nullptr);
    // y is mirrored by the world's size; z starts on the ground.
    EXPECT_EQ(rock->s.mPosition.x, 300.0f);
    EXPECT_EQ(rock->s.mPosition.y, 4096.0f - 1000.0f);
    EXPECT_EQ(rock->s.mPosition.z, 0.0f);
    EXPECT_EQ(spectre->s.mPosition.y, 4096.0f - 96.0f);
    EXPECT_STREQ(rock->mName.GetText(), "Rock");
    // Spectre has no built class here, so a placeholder that keeps the class name stands in the
    // world for it.
    EXPECT_STREQ(dynamic_cast<PlaceholderThing&>(*spectre).GetClassName(), "Spectre");
    // The image's name is the scenario's file name with its ending changed.
    EXPECT_EQ(mContext.mapImage, "test.bmp");
    EXPECT_EQ(mContext.music[0], 4);
    EXPECT_EQ(mContext.music[1], -1);
    float x = 0, y = 0;
    ASSERT_TRUE(mObjects.GetTerrain().GetWorldSize(x, y));
    EXPECT_EQ(y, 4096.0f);
    EXPECT_EQ(mObjects.GetTerrain().GetQuadrantsPerSide(), 4);
}

TEST_F(ScenarioFileTest, TheEnvironmentReachesTheTerrainAndTheCycle) {
    ASSERT_EQ(Read(KavParts().Build()), 1);
    EXPECT_EQ(mTerrain->mCloudOffset[0], 1.25f);
    EXPECT_EQ(mTerrain->mCloudOffset[1], 2.5f);
    EXPECT_EQ(mTerrain->mCloudSpeed[0], 0.5f);
    EXPECT_EQ(mTerrain->mCloudSpeed[1], 0.25f);
    EXPECT_EQ(mTerrain->mCloudValues[1], 3.0f);
    EXPECT_EQ(mTerrain->mCloudValues[2], 400.0f);
    ASSERT_NE(mTerrain->GetDayNight(), nullptr);
    // The clock starts at start time / day length; set after the cycle's own set-up.
    EXPECT_FLOAT_EQ(mTerrain->GetDayNight()->GetTime(), 0.25f);
    EXPECT_EQ(mTerrain->GetTextureSetCount(), 1);
    // The water's settings, then its waves as (wave 1, wave 2) pairs.
    EXPECT_EQ(mTerrain->GetWaterSettings()[0], 0.5f);
    EXPECT_EQ(mTerrain->GetWaterSettings()[1], 0.05f);
    EXPECT_EQ(mTerrain->GetWaterSettings()[2], 0.03f);
    // The file stores each wave whole, but the terrain keeps the two amplitudes together, then the
    // frequencies, then the phases. So 0.8 and 0.5 come from the first places of the two waves.
    EXPECT_EQ(mTerrain->GetWaveAmplitudes()[0], 0.8f);
    EXPECT_EQ(mTerrain->GetWaveAmplitudes()[1], 0.5f);
    EXPECT_EQ(mTerrain->GetWaveFrequencies()[0], 2.9f);
    EXPECT_EQ(mTerrain->GetWaveFrequencies()[1], 1.5f);
    EXPECT_EQ(mTerrain->GetWavePhases()[0], 0.0f);
    EXPECT_EQ(mTerrain->GetWavePhases()[1], 0.5f);
}

TEST_F(ScenarioFileTest, WaterValuesThatAreNotNumbersLeaveTheDefaults) {
    KavParts parts;
    // One bad number is enough to have its whole group refused, while the file as a whole still
    // loads.
    parts.environment.waveFirst[1] = std::nanf("");
    const float water[3] = {std::numeric_limits<float>::infinity(), 0.1f, 0.1f};
    std::memcpy(parts.environment.waterSettings, water, sizeof water);
    ASSERT_EQ(Read(parts.Build()), 1);
    EXPECT_EQ(mTerrain->GetWaterSettings()[0], 1.0f);
    EXPECT_EQ(mTerrain->GetWaveFrequencies()[0], 2.9f);
    // The file's amplitude of 0.8 was a proper number, but the default of 1.0 stays because the
    // frequency beside it was not.
    EXPECT_EQ(mTerrain->GetWaveAmplitudes()[0], 1.0f);
    EXPECT_TRUE(mLog.Contains("the water settings are not numbers"));
    EXPECT_TRUE(mLog.Contains("the wave values are not numbers"));
}

TEST_F(ScenarioFileTest, WithoutLayersTheFileStopsAfterTheScript) {
    KavParts parts;
    // These bytes would fail as layers, so the successful read shows that they were never looked
    // at.
    parts.layers = Bytes().Raw("junk");
    ASSERT_EQ(Read(parts.Build(), false, true), 1);
    EXPECT_EQ(mObjects.GetAllObjects().GetHead(), nullptr);
    EXPECT_EQ(mObjects.GetTemplateCount(), 2);
}

TEST_F(ScenarioFileTest, LayersWithoutTheScriptAreRefused) {
    EXPECT_EQ(Read(KavParts().Build(), true, false), 0);
    EXPECT_TRUE(mLog.Contains("cannot be read without its script"));
}

TEST_F(ScenarioFileTest, AMissingFileIsLogged) {
    // This calls the reader directly, since the fixture's Read would create the file first.
    EXPECT_EQ(ReadScenarioFile("absent.kav", &mObjects, mTerrain, &mScript, true, true, mContext),
              0);
    EXPECT_TRUE(mLog.Contains("Cannot open .KAV file absent.kav"));
}

TEST_F(ScenarioFileTest, AFailedReadLeavesNothingBehind) {
    // A good scenario is loaded first so that the failing read has templates, objects and a
    // terrain to clear away.
    ASSERT_EQ(Read(KavParts().Build()), 1);
    KavParts parts;
    // The instance's record is only two bytes long, so the failure comes late, after the terrain
    // and templates have been read.
    parts.layers = Bytes().U32(1).Field("Main", 256).I32(1).I32(0).Field("Scenery").Raw("xx");
    EXPECT_EQ(Read(parts.Build()), 0);
    EXPECT_EQ(mObjects.GetTemplateCount(), 0);
    EXPECT_EQ(mObjects.GetAllObjects().GetHead(), nullptr);
    EXPECT_EQ(mTerrain, nullptr);
    float x = 0, y = 0;
    mObjects.GetTerrain().GetWorldSize(x, y);
    EXPECT_EQ(x, 65536.0f); // the stand-in flat map is back
}

namespace {

struct BadKavCase {
    const char* what;
    // Each file is built only when its case runs.
    std::function<std::string()> build;
    const char* line;
};

std::string Cut(const std::string& bytes, size_t size) {
    return bytes.substr(0, size);
}

// Offsets into the good file: head 8, name 32, entry 4, block 396, code 4, marker 4.
constexpr size_t kElevationStart = 8 + 32 + 4 + 396 + 4 + 4;
// The elevation section starts at 448. The terrain name, the two cell counts, the record count,
// one 420-byte record, a zero, the 16384-byte map and another zero follow, so the templates start
// at 17528. Changes to Build must be matched here, or the cuts below land in the wrong section.
constexpr size_t kTemplatesStart =
    kElevationStart + 256 + 8 + 4 + 420 + 4 + kCells * kCells / 4 + 4;

std::vector<BadKavCase> BadKavCases() {
    const std::string good = KavParts().Build();
    // Makes a builder from a change. Each call starts from fresh good parts, so one case's damage
    // cannot reach another, and the change is captured by value because the builder outlives this
    // function.
    auto with = [](auto change) {
        return [change] {
            KavParts parts;
            change(parts);
            return parts.Build();
        };
    };
    // The cuts are chosen to end inside a field. Size 6 stops halfway through the version, and
    // kElevationStart - 6 is 442, two bytes into the victory code at 440.
    return {
        {"short signature", [good] { return Cut(good, 2); }, "*** couldn't read KAV signature!"},
        {"signature", with([](KavParts& p) { p.head = Bytes().U32(1).U32(9); }),
         ".KAV file signature is incorrect!"},
        {"short version", [good] { return Cut(good, 6); }, "*** couldn't read KAV version number."},
        {"version 8", with([](KavParts& p) { p.head = Bytes().U32(0).U32(8); }),
         ".KAV file version is incorrect!"},
        {"version 10", with([](KavParts& p) { p.head = Bytes().U32(0).U32(10); }),
         ".KAV file version is incorrect!"},
        {"short environment", [good] { return Cut(good, 200); },
         "*** couldn't read environment info!"},
        {"short victory code", [good] { return Cut(good, kElevationStart - 6); },
         "*** couldn't read environment info!"},
        {"short marker", [good] { return Cut(good, kElevationStart - 2); },
         "*** couldn't read KAV signature!"},
        {"short elevation", [good] { return Cut(good, kElevationStart + 100); },
         "*** couldn't read elevation layer!"},
        {"short texture map", [good] { return Cut(good, kTemplatesStart - 100); },
         "*** couldn't read elevation layer!"},
        {"empty terrain name", with([](KavParts& p) { p.terrainName = ""; }),
         "*** the scenario names no terrain"},
        {"cells differ from the map's texture map",
         with([](KavParts& p) { p.cellsPerRow = p.cellsPerColumn = 128; }),
         "ERROR: texture map is 64 wide, the map needs 128"},
        {"cells differ from the file", with([](KavParts& p) {
             // The case before this one fails on the texture map's width. Dropping the records and
             // the map's references gets past that check, so the comparison with the terrain file
             // is reached.
             p.cellsPerRow = p.cellsPerColumn = 128;
             p.textureRecords = 0;
             p.mapByte = 0;
         }),
         "the terrain file has 256"},
        {"cells not square", with([](KavParts& p) { p.cellsPerColumn = 128; }),
         "*** bad terrain size in cells: 256 x 128"},
        {"too many records", with([](KavParts& p) { p.textureRecords = 100000; }),
         "*** bad terrain texture record count: 100000"},
        {"map names a missing record", with([](KavParts& p) { p.mapByte = 2; }),
         "names a texture record the scenario does not have"},
        {"missing terrain", with([](KavParts& p) { p.terrainName = "none.ter"; }),
         "*** couldn't read elevation layer!"},
        {"bad sunset", with([](KavParts& p) { p.environment.dayNight.sunsetSeconds = 200; }),
         "*** couldn't set up the day/night cycle"},
        {"short templates", [good] { return Cut(good, kTemplatesStart + 100); },
         "*** error reading templates"},
        {"unknown class",
         with([](KavParts& p) { p.templates = Bytes().U32(1).Field("Pot").Field("Teapot"); }),
         "*** error reading templates"},
        {"short script", with([](KavParts& p) {
             // The layers go as well, because their first bytes would otherwise be read as the
             // rest of the script.
             p.script = Bytes().U32(0);
             p.layers = Bytes();
         }),
         "*** error reading the scenario script"},
        {"a script", with([](KavParts& p) { p.script = Bytes().U32(1).U32(0).U32(0); }),
         "the script must be empty"},
        {"no layer count", with([](KavParts& p) { p.layers = Bytes(); }),
         "*** error reading numlayers from kav file"},
        {"short instance", with([](KavParts& p) {
             // The class is known but its record is absent, whereas in the next case the class
             // name itself is refused.
             p.layers = Bytes().U32(1).Field("Main", 256).I32(1).I32(0).Field("Scenery");
         }),
         "*** error reading instances"},
        {"unknown instance class", with([](KavParts& p) {
             p.layers = Bytes().U32(1).Field("Main", 256).I32(1).I32(0).Field("Teapot");
         }),
         "*** error reading instances"},
        {"no layer marker",
         with([](KavParts& p) { p.layers = Bytes().U32(1).Field("Main", 256).I32(0); }),
         "*** couldn't read KAV signature!"},
    };
}

} // namespace

TEST_F(ScenarioFileTest, EveryBadFileFailsWithItsLine) {
    for (const BadKavCase& c : BadKavCases()) {
        SCOPED_TRACE(c.what);
        // A new log for each case keeps a line from an earlier file from satisfying this one.
        WorldLogCapture log;
        EXPECT_EQ(Read(c.build()), 0);
        EXPECT_TRUE(log.Contains(c.line)) << log.GetText();
        EXPECT_EQ(mObjects.GetTemplateCount(), 0);
        // The terrain must be gone even when the failure comes after it was set up, as with the
        // short script or the bad layers.
        EXPECT_EQ(mTerrain, nullptr);
    }
}

TEST(ScenarioVictoryRule, AppliesOnlyWhileTheSettingIsThree) {
    struct Case {
        int32_t setting, gameKind;
        uint32_t code;
        int32_t expected;
    };
    // With setting 3 and game kind 1 the code is used, but held to 2 at most, so 7 gives 2. With
    // setting 3 and another kind the result is 2 whatever the code, and any other setting is
    // returned unchanged.
    const Case cases[] = {
        {3, 1, 0, 0}, {3, 1, 1, 1}, {3, 1, 2, 2}, {3, 1, 7, 2}, {3, 0, 0, 2},
        {3, 2, 1, 2}, {0, 1, 1, 0}, {1, 1, 0, 1}, {2, 0, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyVictoryCode(c.setting, c.gameKind, c.code), c.expected)
            << c.setting << " " << c.gameKind << " " << c.code;
}

TEST_F(ScenarioFileTest, TheVictoryCodeReachesTheSetting) {
    int32_t setting = 3;
    // The reader changes the setting through this pointer, so the variable must outlive the read.
    // It starts at 3 because other values ignore the file's code.
    mContext.victorySetting = &setting;
    mContext.gameKind = 1;
    KavParts parts;
    parts.victoryCode = 1;
    ASSERT_EQ(Read(parts.Build()), 1);
    EXPECT_EQ(setting, 1);
}

TEST(ScenarioEnvironmentBlock, IsWrittenAs396BytesAndReadBack) {
    std::ostringstream out;
    const ScenarioEnvironment e = DemoEnvironment();
    WriteScenarioEnvironment(out, e);
    ASSERT_EQ(out.str().size(), size_t(ScenarioEnvironment::kBytes));
    // The day's sky starts at offset 92; the music list at 332.
    int32_t sky = 0, music = 0;
    // The raw bytes are checked as well as the values read back, since a writer and reader that
    // shared the same wrong layout would still agree with each other.
    std::memcpy(&sky, out.str().data() + 92, 4);
    std::memcpy(&music, out.str().data() + 332, 4);
    EXPECT_EQ(sky, 0x1A0);
    EXPECT_EQ(music, 4);
    std::istringstream in(out.str());
    ScenarioEnvironment back;
    ASSERT_TRUE(ReadScenarioEnvironment(in, back));
    EXPECT_EQ(back.startSeconds, 60u);
    EXPECT_EQ(back.dayNight.sunsetSeconds, 96u);
    EXPECT_EQ(back.cloudHeight, 400.0f);
    // The whole list is compared, so the entries the demo leaves at their defaults must survive
    // too.
    EXPECT_EQ(back.music, e.music);
}

TEST(ScenarioRecordSizes, PlaceholdersStepOverTheirWholeRecord) {
    const struct {
        const char* className;
        int32_t bytes;
    } cases[] = {{"Spectre", 476},    {"scenery", 492},  {"RandomSound", 128}, {"KeyPath", 136},
                 {"MotherShip", 596}, {"Fountain", 572}, {"GameThing", 92}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(GetScenarioRecordSize(c.className), c.bytes);
        // The placeholder is made directly, so even classes that have a real implementation are
        // tested by size alone.
        PlaceholderThing thing(c.className);
        // The four letters after the record show whether the read stopped in the right place: a
        // byte too few or too many would change what comes next.
        std::istringstream in(ClassRecord(c.className, 3, 1, 2).str() + "NEXT");
        EXPECT_NE(thing.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&in), 0), 0);
        char next[5] = {};
        in.read(next, 4);
        EXPECT_STREQ(next, "NEXT");
        std::istringstream shortRecord(ClassRecord(c.className, 3, 1, 2).str().substr(0, 100));
        // A GameThing record is only 92 bytes, so cutting at 100 leaves it whole and the read has
        // no reason to fail.
        if (c.bytes > 100) {
            EXPECT_EQ(thing.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&shortRecord), 0), 0);
        }
    }
}

TEST_F(ScenarioFileTest, KeyShapesAreMirroredByTheTerrainExtent) {
    KavParts parts;
    parts.templates =
        Bytes().U32(1).Field("Zone").Field("KeyRect").Raw(ThingRecord(0, 0, 0).F32(0).F32(0).str());
    parts.layers = Bytes()
                       .U32(1)
                       .Field("Main", 256)
                       .I32(1)
                       .I32(0)
                       .Field("KeyRect")
                       .Raw(ThingRecord(5, 100.0f, 200.0f).F32(300.0f).F32(1000.0f).str())
                       .U32(0);
    ASSERT_EQ(Read(parts.Build()), 1);
    auto* rect = dynamic_cast<KeyRect*>(mObjects.Find(5));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->s.mPosition.y, 4096.0f - 200.0f);
    EXPECT_EQ(rect->mCornerY, 4096.0f - 1000.0f);
    // The name comes from the template that the instance's index 0 points to.
    EXPECT_STREQ(rect->mName.GetText(), "Zone");
}
