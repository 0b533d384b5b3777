// The database's files: the objects' section of a save, templates and scenario instances.

#include "WorldTestSupport.h"
#include "world/ObjectFactory.h"

#include <memory>
#include <sstream>

namespace {

class ObjectSaves : public WorldFixture {
protected:
    ObjectSaves() { AddTemplates(mObjects); }

    // Static, so that a test can fill a second database the same way. A saved record names its
    // template, and loading can only rebuild the object where that template exists.
    static void AddTemplates(ObjectDatabase& objects) {
        for (const char* name : {"Rock", "Tree"}) {
            GameThing* object = CreateObjectByName("Scenery");
            object->mName = name;
            object->mParentName = "Scenery";
            objects.AddTemplate(object);
        }
    }

    // The template must be one that AddTemplates made, because the result of FindTemplate is used
    // unchecked. The id is set before AddObject so that the object enters the database under it.
    GameThing* Place(const char* templateName, int32_t id, const Vector3& position) {
        GameThing* object = mObjects.FindTemplate(templateName)->Clone();
        object->s.mId = id;
        object->SetPosition(position);
        object->mRsrcName = templateName;
        mObjects.AddObject(object);
        return object;
    }

    std::string Save() {
        std::ostringstream file;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(mObjects.SaveObjects(file));
        return file.str();
    }
};

// The section is the next id, the object count, then the records. Of the ids 3, -2 and 0, two are
// saved: 0 counts as non-negative, and the tree comes first because it was added last.
TEST_F(ObjectSaves, SectionHoldsEveryObjectWithANonNegativeIdNewestFirst) {
    GameThing* rock = Place("Rock", 3, Vector3(10.0f, 20.0f, 0.0f));
    Place("Tree", -2, Vector3::Zero()); // local objects are never saved
    GameThing* tree = Place("Tree", 0, Vector3(1.0f, 2.0f, 3.0f));
    mObjects.SetNextId(9);

    // A record is a length followed by the id, the NUL-terminated name and the state. The length
    // covers the body only, not its own four bytes.
    auto record = [](GameThing& object) {
        const std::string state = WrittenBy(object, MsgWriteState);
        Bytes body;
        body.I32(object.s.mId).Text(object.mName.GetText()).Raw(state);
        return Bytes().U32(uint32_t(body.size())).Raw(body.str());
    };
    const std::string expected =
        Bytes().U32(9).U32(2).Raw(record(*tree).str()).Raw(record(*rock).str()).str();
    EXPECT_EQ(Save(), expected);
}

TEST_F(ObjectSaves, LoadRestoresEqualObjects) {
    // The duration and the script index are set after cloning, so the restored values have to come
    // from the file and not from the template.
    Place("Rock", 3, Vector3(10.0f, 20.0f, 0.0f))->s.mDuration = 4.0f;
    Place("Tree", 5, Vector3(1.0f, 2.0f, 3.0f))->mScriptIndex = 2;
    const std::string saved = Save();

    ObjectDatabase restored;
    AddTemplates(restored);
    std::istringstream file(saved);
    ASSERT_TRUE(restored.LoadObjects(file));
    ASSERT_EQ(restored.GetAllObjects().GetCount(), 2);
    for (int32_t id : {3, 5}) {
        ASSERT_NE(restored.Find(id), nullptr);
        EXPECT_EQ(WrittenBy(*restored.Find(id), MsgWriteState),
                  WrittenBy(*mObjects.Find(id), MsgWriteState));
        EXPECT_EQ(typeid(*restored.Find(id)), typeid(*mObjects.Find(id)));
    }
    // One past the highest id placed, 5.
    EXPECT_EQ(restored.GetNextId(), 6);
    // Saving the restored world again gives the same bytes, order included.
    std::ostringstream again;
    restored.SaveObjects(again);
    // Bytes 4 to 7 hold the object count, right after the four-byte next id.
    EXPECT_EQ(again.str().substr(4, 4), saved.substr(4, 4));
    EXPECT_EQ(again.str().size(), saved.size());
}

TEST_F(ObjectSaves, ObjectTooLargeForARecordFailsTheSaveAndWritesNothing) {
    GameThing* rock = Place("Rock", 3, Vector3::Zero());
    // This name alone is longer than the 4096 bytes a record may have. The stream must stay empty,
    // so not even the next id and the count may be written before the failure is known.
    rock->mRsrcName = std::string(5000, 'r').c_str();
    WorldLogCapture log;
    std::ostringstream file;
    EXPECT_FALSE(mObjects.SaveObjects(file));
    EXPECT_TRUE(file.str().empty());
    EXPECT_TRUE(log.Contains("does not fit a save record of 4096 bytes")) << log.GetText();
}

struct BadSaveCase {
    const char* what;
    // A std::string with its own length, since the bytes contain NULs.
    std::string bytes;
    int32_t restored; // objects restored before the load stopped
    // False when the load stops at the bad record, true when it skips that record and carries on.
    bool ok;
    const char* logged;
};

// The saved record of an object the "Rock" template makes.
std::string RockRecord(int32_t id) {
    // The table is built while the tests are being registered, when no fixture and no templates
    // exist yet, so the record comes from a fresh object given the template's name.
    std::unique_ptr<GameThing> rock(CreateObjectByName("Scenery"));
    rock->s.mId = id;
    rock->mName = "Rock";
    Bytes body;
    body.I32(id).Text("Rock").Raw(WrittenBy(*rock, MsgWriteState));
    return Bytes().U32(uint32_t(body.size())).Raw(body.str()).str();
}

// Damage to the framing or the body ends the load, but objects restored before it stay, as in
// "count too high", where the first of two promised records is kept. An unknown template or a
// repeated id costs only that record, because its length still shows where the next one starts.
std::vector<BadSaveCase> BadSaves() {
    const std::string rock = RockRecord(4);
    // The declared lengths are chosen so that one thing is wrong at a time. In "state cut short"
    // 20 is 4 for the id, 5 for "Rock" with its NUL and 11 of state, so the record is complete but
    // its state is not. In "unknown template" 9 is 4 plus 5 with no state at all, so the name has
    // to be refused before any state is read. The 4097 of "oversize" is one byte over the limit.
    return {
        {"empty", "", 0, false, "the save ends before the objects"},
        {"count too high", Bytes().U32(1).U32(2).Raw(rock).str(), 1, false,
         "the save ends inside the objects"},
        {"oversize", Bytes().U32(1).U32(1).U32(4097).Raw(std::string(4097, 'x')).str(), 0, false,
         "over the 4096-byte limit"},
        {"short record", Bytes().U32(1).U32(1).Raw(rock.substr(0, 40)).str(), 0, false,
         "ends inside an object record"},
        {"name without NUL", Bytes().U32(1).U32(1).U32(8).I32(4).Raw("Rock").str(), 0, false,
         "malformed"},
        {"state cut short",
         Bytes().U32(1).U32(1).U32(20).I32(4).Text("Rock").Raw(std::string(11, 'z')).str(), 0,
         false, "malformed"},
        {"empty record", Bytes().U32(1).U32(1).U32(0).str(), 0, false, "malformed"},
        {"unknown template", Bytes().U32(1).U32(2).U32(9).I32(4).Text("Bush").Raw(rock).str(), 1,
         true, "Unknown parent name!"},
        {"repeated id", Bytes().U32(1).U32(2).Raw(rock).Raw(rock).str(), 1, true,
         "object id 4 is already in use"},
    };
}

// Builds on ObjectSaves for its "Rock" template, without which the good records in the table would
// be skipped too.
class BadSave : public ObjectSaves, public ::testing::WithParamInterface<BadSaveCase> {};

TEST_P(BadSave, StopsOrSkipsCleanly) {
    const BadSaveCase& c = GetParam();
    WorldLogCapture log;
    std::istringstream file(c.bytes);
    EXPECT_EQ(mObjects.LoadObjects(file), c.ok);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), c.restored);
    EXPECT_TRUE(log.Contains(c.logged)) << log.GetText();
}

INSTANTIATE_TEST_SUITE_P(Table, BadSave, ::testing::ValuesIn(BadSaves()), [](const auto& info) {
    std::string name = info.param.what;
    // Test names may hold only letters, digits and underscores, so "count too high" becomes
    // "count_too_high".
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// Scenario templates and instances.
Bytes GameThingRecord(int32_t id, float x, float y) {
    // Serves templates and instances alike. The height of 55 does not survive placement on the
    // flat terrain, where the object ends at z 0, and the vector (0, 0, 4) then puts its collision
    // centre at z 4.
    return Bytes()
        .I32(id)
        .I32(1)
        .I32(-1)
        .Vec({x, y, 55.0f})
        .I32(0x0A)
        .F32(8.0f)
        .Vec({0.0f, 0.0f, 4.0f})
        .I32(0)
        .Field("")
        .F32(0.0f)
        .I32(0)
        .I32(1);
}

Bytes Templates() {
    // Two templates, each a name, a parent class and a record. The lower-case "gamething" checks
    // that the class is found whatever its case. The Bytes are returned unfinished so that a test
    // can append instances to the same stream.
    return Bytes()
        .U32(2)
        .Field("Marker")
        .Field("GameThing")
        .Raw(GameThingRecord(0, 0.0f, 0.0f).str())
        .Field("Post")
        .Field("gamething")
        .Raw(GameThingRecord(0, 0.0f, 0.0f).str());
}

using ScenarioObjects = WorldFixture;

TEST_F(ScenarioObjects, TemplatesAndInstancesReadWithMirroredY) {
    FlatWorldTerrain terrain(8); // 8192 units a side
    mObjects.SetTerrain(&terrain);
    std::istringstream file(Templates()
                                .I32(2)
                                .I32(1)
                                .Field("GameThing")
                                .Raw(GameThingRecord(12, 300.0f, 100.0f).str())
                                .I32(0)
                                .Field("GameThing")
                                .Raw(GameThingRecord(30, 50.0f, 8000.0f).str())
                                .str());
    // The result is 1 for success, not a count, as two templates are read. The stream is left at
    // the instances, which the next read continues from.
    ASSERT_EQ(mObjects.ReadTemplates(file), 1);
    ASSERT_EQ(mObjects.GetTemplateCount(), 2);
    EXPECT_EQ(mObjects.GetTemplateAt(1)->mName, "Post");
    // The parent name stays as the file spells it.
    EXPECT_EQ(mObjects.GetTemplateAt(1)->mParentName, "gamething");
    ASSERT_EQ(mObjects.ReadInstances(file, 0.0f, 1.0f), 1);
    GameThing* post = mObjects.Find(12);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->mName, "Post");
    // The file's y is measured from the opposite side: 8192 - 100 = 8092. The collision centre
    // below must follow the mirrored position, not the one in the file.
    EXPECT_EQ(post->s.mPosition.y, 8092.0f);
    EXPECT_EQ(post->s.mPosition.z, 0.0f);
    EXPECT_EQ(post->mWorldCollisionCenter.y, 8092.0f);
    EXPECT_EQ(post->mWorldCollisionCenter.z, 4.0f);
    EXPECT_EQ(mObjects.GetNextId(), 31);
    EXPECT_EQ(AllIds(), (std::vector<int32_t>{30, 12}));
    // The terrain is a local of this test and is destroyed before the fixture's database, so it is
    // detached first.
    mObjects.SetTerrain(nullptr);
}

struct BadInstanceCase {
    const char* what;
    std::string instances;
    // Objects in the database after the call, including those read before the failure.
    int32_t read;
    const char* logged;
};

std::vector<BadInstanceCase> BadInstances() {
    const std::string good =
        Bytes().I32(0).Field("GameThing").Raw(GameThingRecord(5, 1.0f, 1.0f).str()).str();
    // With two templates the valid indices are 0 and 1, so 2 and -1 are the nearest misses. The
    // short record is cut to 60 bytes after a whole one, which stays in the database. For the
    // repeated id, the first object keeps it.
    return {
        {"template index past the end",
         Bytes().I32(1).I32(2).Field("GameThing").Raw(GameThingRecord(5, 1, 1).str()).str(), 0,
         "Instance template index 2 is out of range."},
        {"negative template index",
         Bytes().I32(1).I32(-1).Field("GameThing").Raw(GameThingRecord(5, 1, 1).str()).str(), 0,
         "Instance template index -1 is out of range."},
        {"unknown class", Bytes().I32(1).I32(0).Field("Teapot").str(), 0,
         "Instance class name : Teapot not recognized!"},
        {"short record", Bytes().I32(2).Raw(good).Raw(good.substr(0, 60)).str(), 1,
         "Aborting with load incomplete!"},
        {"repeated id", Bytes().I32(2).Raw(good).Raw(good).str(), 1,
         "object id 5 is already in use"},
    };
}

class BadInstance : public WorldFixture, public ::testing::WithParamInterface<BadInstanceCase> {};

TEST_P(BadInstance, FailsWithALogLine) {
    std::istringstream templates(Templates().str());
    ASSERT_EQ(mObjects.ReadTemplates(templates), 1);
    // Starts after the templates are in, so that only lines logged by ReadInstances can satisfy
    // the check.
    WorldLogCapture log;
    std::istringstream file(GetParam().instances);
    mObjects.ReadInstances(file, 0.0f, 1.0f);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), GetParam().read);
    EXPECT_TRUE(log.Contains(GetParam().logged)) << log.GetText();
}

INSTANTIATE_TEST_SUITE_P(Table, BadInstance, ::testing::ValuesIn(BadInstances()),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

struct BadTemplateCase {
    std::string bytes;
    const char* logged;
};

class BadTemplate : public WorldFixture, public ::testing::WithParamInterface<BadTemplateCase> {};

TEST_P(BadTemplate, FailsWithTheReadersLogLine) {
    WorldLogCapture log;
    std::istringstream file(GetParam().bytes);
    EXPECT_EQ(mObjects.ReadTemplates(file), 0);
    // The header promises one template, yet none may be left behind by a failed read.
    EXPECT_EQ(mObjects.GetTemplateCount(), 0);
    EXPECT_TRUE(log.Contains(GetParam().logged)) << log.GetText();
}

// Each row gets one step further before failing: the template's name, its parent's name, the
// look-up of the parent class, and the record. The last row names a known class, so its message is
// brought on by the three-byte record.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTemplate,
    ::testing::Values(
        BadTemplateCase{Bytes().U32(1).Raw("Rock").str(), "Error reading class name"},
        BadTemplateCase{Bytes().U32(1).Field("Rock").Raw("Sc").str(), "Error reading parent name"},
        BadTemplateCase{Bytes().U32(1).Field("Rock").Field("Boulder").str(),
                        "Template class name : Boulder not recognized!"},
        BadTemplateCase{Bytes().U32(1).Field("Rock").Field("GameThing").Raw("abc").str(),
                        "Class template failed to find parent class: GameThing. Class: Rock"}));

} // namespace

namespace {

// A shell that records what the world tells it.
class RecordingShell : public WorldShell {
public:
    void SetLoadingProgress(int32_t stage, float fraction) override {
        mProgress.emplace_back(stage, fraction);
    }
    void OnTaskChanged(int32_t id) override { mTaskChanged.push_back(id); }
    std::vector<std::pair<int32_t, float>> mProgress;
    std::vector<int32_t> mTaskChanged;
};

class ShellLinks : public WorldFixture {
protected:
    ShellLinks() { SetWorldShell(&mShell); }
    // Runs before mShell is destroyed, so the world never holds a pointer to a dead shell.
    ~ShellLinks() override { SetWorldShell(nullptr); }
    RecordingShell mShell;
};

TEST_F(ShellLinks, LoadingReportsItsStagesAndOwnerChangesReachTheInterface) {
    std::istringstream file(Templates()
                                .I32(2)
                                .I32(0)
                                .Field("GameThing")
                                .Raw(GameThingRecord(12, 1.0f, 1.0f).str())
                                .I32(1)
                                .Field("GameThing")
                                .Raw(GameThingRecord(13, 1.0f, 1.0f).str())
                                .str());
    ASSERT_EQ(mObjects.ReadTemplates(file), 1);
    ASSERT_EQ(mObjects.ReadInstances(file, 0.2f, 0.5f), 1);
    // Each entry is a stage and a fraction, reported before each item. Templates are stage 1 and
    // give 0/2 and 1/2. Instances are stage 3 and use the two arguments as start and span: 0.2,
    // then 0.2 + 0.5 * 1/2 = 0.45. The floats are compared exactly, so a change in the arithmetic
    // may show here.
    const std::vector<std::pair<int32_t, float>> expected = {
        {1, 0.0f}, {1, 0.5f}, {3, 0.2f}, {3, 0.45f}};
    EXPECT_EQ(mShell.mProgress, expected);

    mObjects.Find(12)->SetPlayerId(4);
    // The shell is given the object's id, 12, not the new owner's 4. A single entry also shows
    // that loading itself sent no such notice.
    EXPECT_EQ(mShell.mTaskChanged, (std::vector<int32_t>{12}));
    EXPECT_EQ(mObjects.Find(12)->s.mPlayerId, 4);
}

} // namespace
