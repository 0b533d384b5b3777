// The model managers: one model per name whatever its case, failures logged, and the caches
// written and used by their rules.

#include "ModelTestSupport.h"

#include "foundation/FileFinder.h"
#include "models/ModelDataManager.h"
#include "models/StaticModel.h"

#include <chrono>
#include <span>

using namespace models_test;

namespace {

// A 3DS file of one two-triangle object with a red material.
Bytes Small3ds() {
    // The chunks are built from the inside out, since each one wraps content that is already
    // complete. The four positions are the corners of a square with sides of 10 in the xy plane.
    Bytes vertices;
    vertices.U16(4);
    for (float v : {0.f, 0.f, 0.f, 10.f, 0.f, 0.f, 0.f, 10.f, 0.f, 10.f, 10.f, 0.f})
        vertices.F32(v);
    Bytes faces;
    // The face count, then three vertex indices and a flags word for each face: 0, 1, 2 and 1, 3,
    // 2.
    faces.U16(2).U16(0).U16(1).U16(2).U16(0).U16(1).U16(3).U16(2).U16(0);
    // The list of faces that use a material sits inside the face chunk, after the faces. It refers
    // to the material by name, so "red" must match the name in the material chunk below, and it
    // lists both faces.
    faces.Append(Chunk(0x4130, Bytes().Text("red").U16(2).U16(0).U16(1)));
    Bytes object =
        Chunk(0x4000, Bytes().Text("plate").Append(
                          Chunk(0x4100, Chunks({Chunk(0x4110, vertices), Chunk(0x4120, faces)}))));
    Bytes material =
        Chunk(0xAFFF, Chunks({Chunk(0xA000, Bytes().Text("red")),
                              Chunk(0xA020, Chunk(0x0011, Bytes().U8(255).U8(0).U8(0)))}));
    return Chunk(0x4D4D, Chunk(0x3D3D, Chunks({material, object})));
}

// Gives each test its own scratch folder, a finder that looks in that folder's "models" directory,
// and a new manager. Tests put sources and caches there, set their file times, ask the manager for
// a model, and tell from the number of positions which file was read.
class ModelDataManagerTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        mFinder.AddPath(mFolder.Path("models").c_str());
        gFileFinder = &mFinder;
    }
    // The global finder pointer is cleared because it points at a member that dies with the
    // fixture. The manager is released here, as its own destructor would otherwise run only after
    // the base class had taken down its state.
    void TearDown() override {
        gFileFinder = nullptr;
        mManager.reset();
        ModelsTest::TearDown();
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        return mFolder.Write("models/" + name, bytes);
    }
    static void SetTime(const std::string& path, int secondsFromNow) {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(secondsFromNow));
    }
    // Writes a cache whose model has `positions` positions (and no faces).
    std::string WriteCache(const std::string& name, int positions) {
        // The position count marks the model as coming from the cache, since Small3ds has 4
        // positions and the callers ask for 1 or 7.
        ModelData model;
        for (int p = 0; p < positions; ++p)
            model.SetVertexXYZ(p, float(p), 0, 0);
        std::ostringstream out;
        model.Write(out);
        Bytes bytes;
        bytes.Raw(out.str().data(), out.str().size());
        return Write(name, bytes);
    }

    ScratchFolder mFolder;
    FileFinder mFinder;
    std::unique_ptr<ModelDataManager> mManager = std::make_unique<ModelDataManager>();
};

TEST_F(ModelDataManagerTest, OneModelPerNameInAnyCaseOrSeparator) {
    Write("rock.sob", SobFile{}.Build());
    StaticModel* first = mManager->GetStaticModel("Models\\Rock.SOB");
    ASSERT_NE(first, nullptr);
    // The names differ in case, in separators, in a leading ".\" and even in the folder. They all
    // lead to the same model, so two files of the same name in different folders would share one
    // entry.
    for (const char* name :
         {"models\\rock.sob", "MODELS/ROCK.sob", ".\\Models\\rock.sob", "elsewhere\\rock.sob"})
        EXPECT_EQ(mManager->GetStaticModel(name), first) << name;
    EXPECT_EQ(mManager->mStaticModels.GetCount(), 1);
    EXPECT_EQ(mManager->GetCount(), 1);
    // The model takes the name with a 3DS ending although it was read from a .sob file.
    EXPECT_EQ(first->mName, "rock.3DS");
    EXPECT_EQ(first->mBounds.GetMax(), Vector3(10, 10, 0));
    EXPECT_EQ(first->OpaqueMeshes().size(), 1u);
}

TEST_F(ModelDataManagerTest, FailuresAreLoggedAndGiveNoModel) {
    Write("notes.txt", Bytes().Text("hello"));
    SobFile damaged;
    // Corner 0 of face 0 points at a vertex far beyond the ones the file holds.
    damaged.faces[0].v[0] = 40;
    Write("broken.sob", damaged.Build());
    // The face chunk announces 100 faces and ends there, so reading them must fail at the end of
    // the chunk.
    Write("broken.3ds",
          Chunk(0x4D4D,
                Chunk(0x3D3D, Chunk(0x4000, Bytes().Text("x").Append(
                                                Chunk(0x4100, Chunk(0x4120, Bytes().U16(100))))))));
    struct Case {
        const char* request;
        const char* logged;
    };
    // The log shows the request in lower case, as the first case makes plain:
    // "Models\\Missing.sob" is reported as "models\\missing.sob".
    for (const Case& c : {Case{"Models\\Missing.sob", "models\\missing.sob"},
                          Case{"models\\notes.txt", "models\\notes.txt"},
                          Case{"models\\broken.sob", "models\\broken.sob"},
                          Case{"models\\broken.3ds", "models\\broken.3ds"},
                          Case{"models\\nothing.map", "models\\nothing.map"}}) {
        EXPECT_EQ(mManager->GetStaticModel(c.request), nullptr) << c.request;
        EXPECT_TRUE(
            LogHas(std::string("Unable to read the StaticModel for file ") + c.logged + "."))
            << c.request;
    }
    EXPECT_EQ(mManager->GetCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path("models/broken.CMF")))
        << "an unreadable source writes no cache";
}

TEST_F(ModelDataManagerTest, A3dsSourceIsReadAndItsCacheRewrittenThenServedFromMemory) {
    const std::string source = Write("plate.3ds", Small3ds());
    // One position here against four in the source, so the count checked below tells which of the
    // two was read.
    WriteCache("plate.CMF", 1);
    SetTime(mFolder.Path("models/plate.CMF"), 100); // newer, but the 3DS route always reads
    StaticModel* model = mManager->GetStaticModel("models\\plate.3ds");
    ASSERT_NE(model, nullptr);
    // The model data is filed under its bare name, without folder or ending.
    ModelData* data = mManager->Find("plate");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mPositions.GetCount(), 4) << "read from the source";
    EXPECT_EQ(data->mFaces[0].normal, Vector3(0, 0, 1));

    std::ifstream cache(mFolder.Path("models/plate.CMF"), std::ios::binary);
    ModelData cached;
    ASSERT_TRUE(cached.Read(cache));
    EXPECT_EQ(cached.mPositions.GetCount(), 4) << "the cache was rewritten";
    EXPECT_EQ(cached.mFaces.GetCount(), 2);

    // With the source gone, only the model held in memory can answer the next request. The
    // upper-case path also shows that the lookup ignores case.
    std::filesystem::remove(source);
    EXPECT_EQ(mManager->LoadFromSource3ds("MODELS\\PLATE.3DS"), data);
}

TEST_F(ModelDataManagerTest, TheMapRouteUsesACacheOnlyWhenStrictlyNewer) {
    struct Case {
        const char* what;
        // No case lies in the future, which leaves 1 free to mean that the file is not written at
        // all.
        int sourceAge; // seconds from now; 1 for no source
        int cacheAge;  // seconds from now; 1 for no cache
        int positions; // of the model read; 0 for none
    };
    // The cache gives 7 positions and the source 4. An equal time counts as not newer, so the
    // source wins the tie.
    const Case cases[] = {
        {"cache newer", -100, 0, 7}, {"cache older", 0, -100, 4}, {"same time", -50, -50, 4},
        {"no source", 1, 0, 7},      {"no cache", 0, 1, 4},       {"neither", 1, 1, 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager keeps what it has loaded, so a name used twice would return the model of an
        // earlier round. Each case gets a new one: "ship0", "ship1" and so on.
        const std::string base = "ship" + std::to_string(round++);
        if (c.sourceAge != 1)
            SetTime(Write(base + ".3ds", Small3ds()), c.sourceAge);
        if (c.cacheAge != 1)
            SetTime(WriteCache(base + ".CMF", 7), c.cacheAge);
        // SetTime reads the clock anew on each call, so two equal ages still give slightly
        // different times. Copying the source's time to the cache makes them truly equal.
        if (c.sourceAge != 1 && c.cacheAge != 1 && c.sourceAge == c.cacheAge) {
            const auto time =
                std::filesystem::last_write_time(mFolder.Path("models/" + base + ".3ds"));
            std::filesystem::last_write_time(mFolder.Path("models/" + base + ".CMF"), time);
        }
        ModelData* model = mManager->LoadWithCache(("models\\" + base + ".3ds").c_str());
        if (c.positions == 0) {
            EXPECT_EQ(model, nullptr);
            continue;
        }
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->mPositions.GetCount(), c.positions);
        // The ending plays no part in the lookup: a model loaded as .3ds is found as .MAP.
        EXPECT_EQ(mManager->Find(("models\\" + base + ".MAP").c_str()), model);
        EXPECT_EQ(mManager->LoadWithCache(("models\\" + base + ".3ds").c_str()), model);
    }
}

TEST_F(ModelDataManagerTest, AMapModelComesFromItsCache) {
    // The text is no valid map, so a model can only come from the cache. The source is dated 100
    // seconds back to make the cache, written afterwards, strictly newer.
    Write("tower.map", Bytes().Text("unreadable"));
    SetTime(mFolder.Path("models/tower.map"), -100);
    ModelData model;
    CreateBoxModelData(2, 2, 2, &model);
    std::ostringstream out;
    model.Write(out);
    Bytes bytes;
    bytes.Raw(out.str().data(), out.str().size());
    Write("tower.CMF", bytes);
    StaticModel* tower = mManager->GetStaticModel("Models\\Tower.MAP");
    ASSERT_NE(tower, nullptr);
    // Twelve triangles are the six sides of the box, two for each, all in one mesh.
    EXPECT_EQ(tower->OpaqueMeshes().front()->mTriangleCount, 12u);
}

TEST_F(ModelDataManagerTest, AFlippedRequestTurnsTheTrianglesOnce) {
    Write("rock.sob", SobFile{}.Build());
    StaticModel* model = mManager->GetStaticModel("models\\rock.sob", nullptr, true);
    ASSERT_NE(model, nullptr);
    // A span looks into the mesh's own indices, so the check after the second request sees what
    // that request did to them.
    const std::span<uint16_t> triangles = model->OpaqueMeshes().front()->mTriangles;
    // Flipping swaps the first and last index, turning 0, 1, 2 into 2, 1, 0. A second flip would
    // bring back 0, which the last check rules out.
    EXPECT_EQ(triangles[0], 2);
    EXPECT_EQ(triangles[2], 0);
    mManager->GetStaticModel("models\\rock.sob", nullptr, true);
    EXPECT_EQ(triangles[0], 2) << "a known model is not flipped again";
}

TEST_F(ModelDataManagerTest, TheRendererHoldsTheSharedManager) {
    ModelDataManager* shared = GetModelDataManager();
    EXPECT_EQ(gRenderer.mModelDataManager, shared);
    EXPECT_EQ(GetModelDataManager(), shared);
    // Releasing also clears the renderer's pointer, so code that holds the manager through the
    // renderer must fetch it again afterwards.
    ReleaseModelDataManager();
    EXPECT_EQ(gRenderer.mModelDataManager, nullptr);
}

} // namespace
