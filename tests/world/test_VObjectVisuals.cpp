// The visuals of visible objects: file names, loading by kind, bounds, level choice, highlight
// states and the draw passes.

#include "tests/world/VisibleTestSupport.h"
#include "world/KeyPoint.h"
#include "world/Scenery.h"

namespace {

class Visuals : public VisibleFixture {
protected:
    // The three prefixes end in a backslash because a path is the prefix and the resource name
    // simply joined: "M\" and "rock" give "M\rock.sob". They go into the settings object that the
    // code under test reads too.
    Visuals() {
        ObjectVisualSettings& settings = GetObjectVisualSettings();
        settings.modelPath = "M\\";
        settings.hiResPath = "H\\";
        settings.lowResPath = "L\\";
    }
    // A visible object of the kind with its resource, ready to set up.
    VObject* Make(int32_t kind, const char* rsrc, int32_t numRsrc, int32_t id = 1) {
        // Objects belong to player 0. The id defaults to 1, so a test that makes several must pass
        // a different one for each.
        auto* object = Add(new VObject, id, 0);
        object->s.mRsrcType = kind;
        object->mRsrcName = rsrc;
        object->vs.mNumRsrc = numRsrc;
        // The radius of 10 is the number the expected boxes and spheres below are worked out from.
        object->s.mCollisionRadius = 10.0f;
        return object;
    }
};

// An index of -1 adds no number to the name. Otherwise a model takes the plain number and a
// texture or bitmap one padded to four digits, so 3 gives "rock3" but "spark0003". With alpha
// textures on, the texture ends in "t.tga" while the bitmap keeps ".bmp".
TEST_F(Visuals, FileNamesFollowTheSettings) {
    VObject object;
    const struct {
        bool lowRes, alpha;
        int index;
        const char* model;
        const char* texture;
        const char* bitmap;
    } cases[] = {
        {false, true, -1, "M\\rock.sob", "H\\fx\\sparkt.tga", "H\\fx\\spark.bmp"},
        {false, true, 3, "M\\rock3.sob", "H\\fx\\spark0003t.tga", "H\\fx\\spark0003.bmp"},
        {true, false, 12, "M\\rock12.sob", "L\\fx\\spark0012.bmp", "L\\fx\\spark0012.bmp"},
    };
    for (const auto& c : cases) {
        GetObjectVisualSettings().lowResMode = c.lowRes;
        GetObjectVisualSettings().alphaTextures = c.alpha;
        // The builders rewrite the string they are given, so each case starts from fresh base
        // names.
        String model = "rock", texture = "fx\\spark", bitmap = "fx\\spark";
        ASSERT_TRUE(object.MakeModelPath(model, c.index));
        ASSERT_TRUE(object.BuildTextureFileName(texture, c.index));
        ASSERT_TRUE(object.BuildBitmapFileName(bitmap, c.index));
        EXPECT_STREQ(model.GetText(), c.model);
        EXPECT_STREQ(texture.GetText(), c.texture);
        EXPECT_STREQ(bitmap.GetText(), c.bitmap);
    }
    // An empty name is refused with false, both for models and for textures.
    String empty;
    EXPECT_FALSE(object.MakeModelPath(empty, 0));
    EXPECT_FALSE(object.BuildTextureFileName(empty, 0));
}

// A single resource loads under its bare name, while several are numbered from 0. The count is cut
// to the range 0 to 5 and written back to the object, so 9 loads "rock0" to "rock4" and leaves 5,
// and -4 loads nothing and leaves 0.
TEST_F(Visuals, StaticModelsLoadOnePerLevelWithinTheFiveSlots) {
    const struct {
        int32_t numRsrc;
        std::vector<std::string> loaded;
        int32_t kept;
    } cases[] = {
        {1, {"M\\rock.sob"}, 1},
        {3, {"M\\rock0.sob", "M\\rock1.sob", "M\\rock2.sob"}, 3},
        {9, {"M\\rock0.sob", "M\\rock1.sob", "M\\rock2.sob", "M\\rock3.sob", "M\\rock4.sob"}, 5},
        {-4, {}, 0},
        {0, {}, 0},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        // The fixture's game is shared by all cases, so its list of loads must be emptied or the
        // names of the case before would be compared as well.
        mGame.mLoadedModels.clear();
        VObject* object = Make(3, "rock", c.numRsrc, id++);
        object->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
        EXPECT_EQ(mGame.mLoadedModels, c.loaded) << c.numRsrc;
        EXPECT_EQ(object->vs.mNumRsrc, c.kept);
        EXPECT_EQ(object->GetDrawModel() != nullptr, c.kept > 0) << c.numRsrc;
        // Marked visible by hand, so that Render is called on a visible object even where no model
        // was kept.
        object->mVisible = 1;
        object->Render(); // no level at all draws nothing
    }
}

TEST_F(Visuals, SetUpHappensOnceAndTheReducedModeLoadsTheLastLevel) {
    class ReducedShell : public WorldShell {
        bool IsReducedDetail() const override { return true; }
    } shell;
    // The link holds a pointer to this local shell, so it has to be set back to null before the
    // test ends.
    SetWorldShell(&shell);
    VObject* object = Make(3, "tree", 3);
    object->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    // The second set-up message must not load again: the expected list below holds a single name.
    object->HandleMessage(MsgInitVisualsAfterLoad, 0, 0);
    SetWorldShell(nullptr);
    // Three levels are numbered 0 to 2, so the last is "tree2". It becomes the object's single
    // level, hence the count of 1.
    EXPECT_EQ(mGame.mLoadedModels, std::vector<std::string>{"M\\tree2.sob"});
    EXPECT_EQ(object->vs.mNumRsrc, 1);
    EXPECT_EQ(object->vs.mVisualsReady, 3);
}

TEST_F(Visuals, MissingSpriteFramesShrinkTheCount) {
    // Of the frames 0 to 3, number 2 cannot be loaded. The count drops from 4 to 3, although the
    // game's list of loads still has four entries.
    mGame.mMissing.insert("H\\fx\\spark0002t.tga");
    VObject* object = Make(2, "fx\\spark", 4);
    object->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_EQ(object->vs.mNumRsrc, 3);
    EXPECT_EQ(mGame.mLoadedModels.size(), 4u);
}

TEST_F(Visuals, TheBoxGivesTheCollisionSphereCappedAt128) {
    // The box reaches 200 to either side, well past the cap, so the radius ends at 127.99. Its
    // floor of -5 must also come up to at least 0 in the object's own bounds.
    VObject* big = Make(3, "hill", 1);
    // Loading first creates the entry in the game's models. The set-up then asks for the same file
    // name and finds the box given here.
    mGame.LoadStaticModel("M\\hill.sob"); // made before the set-up, so its box can be given
    mGame.mModels["M\\hill.sob"]->mBounds = Boundbox(Vector3(-200, 0, -5), Vector3(200, 0, 0));
    big->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_FLOAT_EQ(big->s.mCollisionRadius, 127.99f);
    EXPECT_GE(big->mBounds.min.z, 0.0f);
    // Without a resource the box comes from the radius and stays unscaled.
    VObject* bare = Make(3, "", 1, 2);
    // A scale of 3 makes a mistake visible: the half side should be 10 / 1.414 = 7.07, and a
    // scaled box would give about 21.2.
    bare->vs.mScale = Vector3(3.0f, 3.0f, 3.0f);
    bare->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_NEAR(bare->mBounds.max.x, 10.0f / 1.4142135f, 1e-4f);
    // Sprites of kind 1 ignore the height in the radius.
    VObject* flat = Make(1, "fx\\leaf", 1, 3);
    flat->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_NEAR(flat->s.mCollisionRadius, 10.0f, 1e-4f);
}

TEST_F(Visuals, LevelChoiceFollowsTheDistanceAndTheDetailSetting) {
    VObject* object = Make(3, "rock", 4);
    object->vs.mLodDistance[0] = 100.0f;
    object->vs.mLodDistance[1] = 200.0f;
    object->vs.mLodDistance[2] = 300.0f;
    // The eye moves along the x axis from the object's own place, so its x coordinate is the
    // distance.
    KeyPoint eye;
    mGame.mViewpoint = &eye;
    // With the setting at 2 the three limits part the four levels: 50 is below 100 and gives level
    // 0, while 999 is past 300 and gives level 3. Setting 1 goes one level coarser, so 50 gives 1.
    // Setting 0 gives the last level even close by, and 3 chooses like 2 at 250.
    const struct {
        int32_t lod;
        float distance;
        int level;
    } cases[] = {{2, 50, 0}, {2, 150, 1}, {2, 250, 2}, {2, 999, 3},
                 {1, 50, 1}, {1, 150, 2}, {0, 50, 3},  {3, 250, 2}};
    for (const auto& c : cases) {
        GetObjectVisualSettings().modelLod = c.lod;
        eye.s.mPosition = Vector3(c.distance, 0.0f, 0.0f);
        EXPECT_EQ(object->SelectLevel(), c.level) << c.lod << " at " << c.distance;
    }
    // At 999 the distances alone would give level 3, but two resources leave 1 as the highest
    // index.
    object->vs.mNumRsrc = 2; // clamped to the last level there is
    eye.s.mPosition = Vector3(999.0f, 0.0f, 0.0f);
    EXPECT_EQ(object->SelectLevel(), 1);
    // Without a viewpoint there is no distance to measure, and the first level is taken.
    mGame.mViewpoint = nullptr;
    EXPECT_EQ(object->SelectLevel(), 0);
}

TEST_F(Visuals, HighlightStatesTakeTheFirstThatHolds) {
    auto* object = Add(new VObject, 1, 0);
    // The creature bit goes with the entry in the game's moods, from which the traitor and the two
    // terror states come.
    object->ObjectTypeBits |= type_bits::kCreature;
    // This is a reference into the game's map, so assigning to it in the loop changes what the
    // game reports for the object.
    CreatureMood& mood = mGame.mMoods[object];
    // Each row switches off the state that won in the row before and leaves all lower ones on. A
    // wrong order of precedence therefore fails at the row where it starts.
    const struct {
        bool immobile, traitor, terrified, terrifying, selected, cloaked;
        HighlightState state;
    } cases[] = {
        {true, true, true, true, true, true, HighlightState::Immobile},
        {false, true, true, true, true, true, HighlightState::Traitor},
        {false, false, true, true, true, true, HighlightState::Terrified},
        {false, false, false, true, true, true, HighlightState::Terrifying},
        {false, false, false, false, true, true, HighlightState::Selected},
        {false, false, false, false, false, true, HighlightState::Cloaked},
        {false, false, false, false, false, false, HighlightState::Default},
    };
    for (const auto& c : cases) {
        // A positive time means immobile and a negative one means not. For the cloak below, 0
        // already counts as cloaked.
        object->mImmobileTime = c.immobile ? 1.0f : -1.0f;
        mood = {c.traitor, c.terrified, c.terrifying};
        mGame.mSelected.clear();
        if (c.selected)
            mGame.mSelected.insert(object);
        object->mCloakTime = c.cloaked ? 0.0f : -1.0f;
        // The state is turned into an int for the message, as a scoped enum has no stream output
        // of its own.
        EXPECT_EQ(object->GetHighlightState(), c.state) << int(c.state);
    }
}

TEST_F(Visuals, ALitAnimatedModelIsRelitOnlyWhenItsStateChanges) {
    class OneModelAnimator : public ScriptedAnimator {
    public:
        // The same model answers for every level, so its counters gather all lighting and drawing
        // whichever level is asked for.
        Model* GetLevelModel(int32_t) override { return &mModel; }
        CountingModel mModel;
    };
    auto* object = Add(new VObject, 1, 0);
    auto animator = std::make_unique<OneModelAnimator>();
    // The reference is taken before the animator is handed over. Moving the unique_ptr leaves the
    // animator where it is in memory, so the counters stay readable for as long as the object
    // keeps it.
    CountingModel& model = animator->mModel;
    object->SetAnimator(std::move(animator));
    object->s.mRsrcType = 4;
    object->mLightMode = 2;
    object->mVisible = 1;
    object->Render(); // lit in the default state when loaded
    // The default state counts as already lit, so the first draw adds no lighting.
    EXPECT_EQ(model.mLightings, 0);
    object->SetImmobileTime(5.0f);
    object->Render();
    object->Render();
    EXPECT_EQ(model.mLightings, 1); // the immobile tint, once
    // Leaving the immobile state is a change too: going back to the default lighting adds two
    // calls to the one so far, which makes 3.
    object->SetImmobileTime(-1.0f);
    object->Render();
    EXPECT_EQ(model.mLightings, 3); // ambient and the directional light
    // Every call of Render draws the model, whether it was lit again or not: one, two and one make
    // 4.
    EXPECT_EQ(model.mRenders, 4);
}

// The height offset is added to the surface: ground 20 + 2 = 22, and water 35 + 2 = 37 for those
// that float. Without a placement flag neither surface nor offset applies and the object stays at
// -4.
TEST_F(Visuals, FollowingObjectsStandOnTheGroundOrTheWater) {
    mGround.mHeight = 20.0f;
    mGround.mWater = 35.0f;
    const struct {
        uint32_t placement;
        float z;
    } cases[] = {{VObject::kFollowTerrain, 22.0f},
                 {VObject::kFollowTerrain | VObject::kFloatOnWater, 37.0f},
                 {0, -4.0f}};
    int32_t id = 1;
    for (const auto& c : cases) {
        VObject* object = Make(0, "", 0, id++);
        // The start lies below both surfaces, so an object that was not moved can be told from one
        // that was.
        object->s.mPosition.z = -4.0f;
        object->vs.mPlacement = c.placement;
        object->vs.mHeightOffset = 2.0f;
        object->HandleMessage(MsgInitVisuals, 0, 0);
        EXPECT_FLOAT_EQ(object->s.mPosition.z, c.z) << c.placement;
    }
}

class DrawPasses : public Visuals {
protected:
    // The viewpoint is a member of the fixture, so it lasts through the whole test. Tests that
    // want no viewpoint set the pointer to null themselves.
    DrawPasses() { mGame.mViewpoint = &mEye; }
    // Takes a ready-made object so that a test can choose its class. Each one needs a resource
    // name of its own, since draws are counted per model file and two objects sharing a name would
    // be counted together.
    VObject* Drawn(VObject* object, int32_t id, const char* rsrc) {
        Add(object, id, 0, Vector3(100.0f, 100.0f, 0.0f));
        object->s.mRsrcType = 3;
        object->mRsrcName = rsrc;
        object->vs.mNumRsrc = 1;
        object->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
        // Set by hand in place of a tick, which would work out the visibility from the ground.
        object->mVisible = 1;
        return object;
    }
    // Expects the full file name, such as "M\rock.sob", of a model that has been loaded, because
    // the entry is used without a check.
    int Renders(const char* rsrc) { return mGame.mModels[rsrc]->mRenders; }
    KeyPoint mEye;
};

TEST_F(DrawPasses, OpaqueAndTranslucentObjectsAroundTheViewpointAreDrawnOnce) {
    Drawn(new Scenery, 1, "rock");
    Drawn(new AnimaCrystal, 2, "crystal");
    VObject* unready = Drawn(new VObject, 3, "ghost");
    // The mark is cleared after the set-up, so the model is loaded and the missing mark is what
    // keeps it from being drawn.
    unready->vs.mVisualsReady = 0;
    VObject* far = Drawn(new VObject, 4, "far");
    far->SetPosition(Vector3(9000.0f, 9000.0f, 0.0f));
    // The grid is rebuilt after the last move, so that Draw finds the far object in its new place.
    mObjects.RebuildCellGrid();
    mObjects.Draw();
    EXPECT_EQ(Renders("M\\rock.sob"), 1);
    EXPECT_EQ(Renders("M\\crystal.sob"), 1);
    EXPECT_EQ(Renders("M\\ghost.sob"), 0);
    EXPECT_EQ(Renders("M\\far.sob"), 0);
    mGame.mViewpoint = nullptr; // nothing to draw around
    mObjects.Draw();
    // The count is still 1 from the first pass, so the second drew nothing.
    EXPECT_EQ(Renders("M\\rock.sob"), 1);
}

TEST_F(DrawPasses, ObjectsOutOfViewAreNotDrawn) {
    VObject* rock = Drawn(new Scenery, 1, "rock");
    // While the set of visible points is empty the ground shows everything. The first point put in
    // limits the view to the points listed, and the rock at (100, 100) is not among them.
    mGround.mVisiblePoints.insert({0.0f, 0.0f}); // only the origin is in view
    Tick(*rock, 0.1f);
    EXPECT_EQ(rock->mVisible, 0);
    // All five tests are made because none succeeds.
    EXPECT_EQ(mGround.mPointTests, 5); // the centre and the four corners
    mObjects.RebuildCellGrid();
    mObjects.Draw();
    EXPECT_EQ(Renders("M\\rock.sob"), 0);
    // The radius is read back from the object because the set-up may have changed it from the box,
    // and the corners lie that far from the centre along both axes.
    const float r = rock->GetCollisionRadius();
    mGround.mVisiblePoints.insert({100.0f + r, 100.0f - r}); // one corner shows
    Tick(*rock, 0.1f);
    EXPECT_EQ(rock->mVisible, 1);
}

TEST_F(DrawPasses, OwnSpectresAndForeignCloakedObjectsAreOutOfView) {
    auto* own = Add(new VObject, 1, 0);
    own->ObjectTypeBits |= type_bits::kSpectre;
    auto* cloaked = Add(new VObject, 2, 4);
    cloaked->SetCloakTime(0.0f);
    auto* allyCloaked = Add(new VObject, 3, 5);
    allyCloaked->SetCloakTime(3.0f);
    // This makes player 5 an ally of player 0, the side that looks. Player 4 stays foreign, so its
    // cloak hides it while the ally's does not.
    mGame.mAlliances.insert({0, 5, 8});
    EXPECT_FALSE(mObjects.IsObjectInView(*own));
    EXPECT_FALSE(mObjects.IsObjectInView(*cloaked));
    EXPECT_TRUE(mObjects.IsObjectInView(*allyCloaked));
    // In a networked game one's own Spectre is no longer hidden.
    mServer.mNetworked = true;
    EXPECT_TRUE(mObjects.IsObjectInView(*own));
}

// Those the side does not hide, and beams, are in view where the ground shows them: a beam by
// its segment, the others by their square.
TEST_F(DrawPasses, ObjectsOfEveryKindAreInViewWhereTheGroundShowsThem) {
    mGame.mAlliances.insert({0, 5, 8});
    // None of these is hidden by its side, so the ground alone decides. A foreign Spectre is here
    // because Spectres are hidden on one's own side, and the cloaked beam is ours because a
    // foreign cloak would hide other objects.
    const struct {
        const char* what;
        int32_t player;
        bool spectre;
        float cloak;
        bool beam;
    } kinds[] = {
        {"plain", 4, false, -1.0f, false},
        {"a foreign Spectre", 4, true, -1.0f, false},
        {"an allied cloaked object", 5, false, 3.0f, false},
        {"a beam", 4, false, -1.0f, true},
        {"a cloaked beam of ours", 0, false, 3.0f, true},
    };
    int32_t id = 10;
    for (const auto& kind : kinds)
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(std::string(kind.what) + (shown ? ", shown" : ", hidden"));
            auto* object = Add(new VObject, id++, kind.player, Vector3(100.0f, 100.0f, 0.0f));
            if (kind.spectre)
                object->ObjectTypeBits |= type_bits::kSpectre;
            if (kind.beam)
                object->mTypeBits2 |= type_bits::kSuckRay;
            object->SetCloakTime(kind.cloak);
            // One point that no object here covers is enough to hide them, as an empty set would
            // mean that all is visible.
            mGround.mVisiblePoints = {{-5000.0f, -5000.0f}}; // only far away
            if (shown)
                mGround.mVisiblePoints.clear(); // everywhere
            // The counters are reset for each object, since the checks below expect exactly one
            // segment test for a beam and none for the others.
            mGround.mPointTests = mGround.mSegmentTests = 0;
            EXPECT_EQ(mObjects.IsObjectInView(*object), shown);
            EXPECT_EQ(mGround.mSegmentTests, kind.beam ? 1 : 0);
            EXPECT_EQ(mGround.mPointTests > 0, !kind.beam);
        }
}

// Runs through all 36 combinations of network, Spectre, cloak and owner, with the ground showing
// everything, so that the side is the sole reason for hiding.
TEST_F(DrawPasses, OnlySpectresAndCloakedObjectsAreHiddenBySide) {
    mGame.mAlliances.insert({0, 5, 8});
    int32_t id = 10;
    for (const bool networked : {false, true})
        for (const bool spectre : {false, true})
            for (const float cloak : {-1.0f, 0.0f, 3.0f})
                for (const int32_t player : {0, 5, 4}) { // own, allied, foreign
                    mServer.mNetworked = networked;
                    auto* object = Add(new VObject, id++, player);
                    if (spectre)
                        object->ObjectTypeBits |= type_bits::kSpectre;
                    object->SetCloakTime(cloak);
                    const bool ours = player != 4;
                    // Our own and allied objects are hidden as Spectres outside a networked game,
                    // whatever their cloak. Foreign ones are hidden by a cloak of 0 or more,
                    // networked or not, and being a Spectre does not matter for them.
                    const bool hidden = ours ? spectre && !networked : cloak >= 0.0f;
                    EXPECT_EQ(mObjects.IsObjectInView(*object), !hidden)
                        << networked << spectre << cloak << player;
                }
}

TEST_F(DrawPasses, TheObserverPointIsTheFirstOfThePlayerByExactName) {
    auto add = [&](int32_t id, int32_t player, const char* name, float heading) {
        // The id doubles as the x coordinate, so the position returned tells which point was
        // found.
        auto* point = Add(new ObserverPoint, id, player, Vector3(float(id), 0.0f, 0.0f));
        point->mName = name;
        point->mViewHeading = heading;
    };
    add(1, 1, "ObserverPoint", 0.5f);
    add(2, 1, "observerpoint", 0.7f);
    add(3, 2, "ObserverPoint", 0.9f);
    Vector3 position;
    float heading = 0.0f;
    ASSERT_TRUE(mObjects.GetObserverPoint(1, position, heading));
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(heading, 0.5f);
    // Player 3 owns no observer point, so the search reports false.
    EXPECT_FALSE(mObjects.GetObserverPoint(3, position, heading));
}

} // namespace
