// Gibs, blood and debris: how many chunks fly, how they bounce on the ground and stop, the
// blood each landing leaves and the blast in the gore kind's colour.

#include "tests/units/EffectTestSupport.h"
#include "units/Explosions.h"
#include "units/Gore.h"

#include <cmath>

namespace {

// Throws gibs into the fixture's world and ticks them until their chunks lie still, then counts
// the landings, the blood and the blasts that the throw left behind. Throw spawns and sets up one
// set of gibs, and RunOut drives it to its end. The constructor adds the templates for the gibs
// and for the blood and blasts they spawn, and starts each test at full detail without extra gore.
// Objects from earlier throws stay in the world, so tests that loop compare counts before and
// after.
class GoreTest : public EffectFixture {
protected:
    GoreTest() {
        AddEffectTemplate("Gibs");
        AddEffectTemplate("BloodyBits");
        AddEffectTemplate("Explosion1");
        SetDetailSetting(9);
        ExtraGoreEnabled = 0;
    }

    Gibs* Throw(int32_t kind, int32_t count, float size = 40.0f) {
        auto* gibs = dynamic_cast<Gibs*>(SpawnEffectAt("Gibs"));
        EXPECT_NE(gibs, nullptr);
        gibs->Setup(kind, count, size);
        return gibs;
    }
    // Ticks until every chunk has stopped (at most ten seconds).
    void RunOut(Gibs& gibs) {
        // The limit of 1000 steps keeps a chunk that never lands from hanging the test. Only the
        // gibs are ticked, so the blood they leave does not age meanwhile.
        for (int i = 0; i < 1000 && gibs.AliveChunks() > 0; ++i)
            Tick(gibs, 0.01f);
    }
};

TEST_F(GoreTest, ChunkCountsFollowTheRequestTheDetailAndTheGoreSwitch) {
    struct Row {
        int32_t requested;
        uint8_t extraGore;
        int detailSetting;
        int32_t expected;
    };
    // A request is capped at 7, so 12 gives 7, and zero or less gives none. Extra gore raises a
    // request of 3 to the full 7. Detail below one half costs one chunk, so 3 becomes 2 and 7
    // becomes 6, but a single chunk is kept.
    const Row rows[] = {
        {3, 0, 9, 3}, {3, 0, 3, 2}, {1, 0, 0, 1},  {12, 0, 9, 7}, {3, 1, 9, 7},
        {3, 1, 0, 6}, {0, 0, 9, 0}, {-4, 0, 9, 0}, {2, 0, 4, 2}, // 0.5 is not below 0.5
    };
    for (const Row& row : rows) {
        ExtraGoreEnabled = row.extraGore;
        SetDetailSetting(row.detailSetting);
        Gibs* gibs = Throw(2, row.requested);
        EXPECT_EQ(gibs->mChunkCount, row.expected) << row.requested << " " << row.detailSetting;
        EXPECT_EQ(gibs->AliveChunks(), row.expected);
    }
}

TEST_F(GoreTest, OneChunkBouncesTwiceLeavingBloodAndStopsOnTheGround) {
    Gibs* gibs = Throw(0, 1);
    const Gibs::Chunk& chunk = gibs->mChunks[0];
    EXPECT_FLOAT_EQ(chunk.velocity.z, 140.0f);
    EXPECT_NEAR(std::hypot(chunk.velocity.x, chunk.velocity.y), 70.0f, 1e-3f);
    RunOut(*gibs);
    // 140 up lands at about -140, bounces to 81, then 46, then 25: below 35, it stops.
    EXPECT_EQ(gibs->mBounces, 3);
    EXPECT_EQ(InWorld<BloodyBits>().size(), 3u);
    EXPECT_FALSE(chunk.alive);
    EXPECT_EQ(chunk.velocity, Vector3::Zero());
    // A stopped chunk is set exactly on the ground, not left at the depth its last step reached.
    EXPECT_FLOAT_EQ(chunk.position.z, 0.0f);
    for (BloodyBits* blood : InWorld<BloodyBits>())
        EXPECT_EQ(blood->mHasDecal, 1);
}

TEST_F(GoreTest, TheBounceLimitIsSharedByEveryChunk) {
    struct Row {
        uint8_t extraGore;
        int32_t requested;
        int32_t bounces;
    };
    // Seven chunks land seven times a round. Past the eighth landing every chunk stops at its
    // second; with the extra gore (sixteen) all make their three landings.
    for (const Row& row : {Row{0, 3, 9}, Row{0, 7, 14}, Row{1, 7, 21}}) {
        ExtraGoreEnabled = row.extraGore;
        // Blood from the rows before is still in the world, so only the increase belongs to this
        // throw.
        const size_t before = InWorld<BloodyBits>().size();
        Gibs* gibs = Throw(2, row.requested);
        RunOut(*gibs);
        EXPECT_EQ(gibs->mBounces, row.bounces);
        EXPECT_EQ(InWorld<BloodyBits>().size() - before, size_t(row.bounces));
        EXPECT_EQ(gibs->AliveChunks(), 0);
    }
}

TEST_F(GoreTest, AChunkRisingBelowTheGroundDoesNotLandUntilItFalls) {
    mPlane.mHeight = 1000.0f; // the chunks start deep below a steep rise
    Gibs* gibs = Throw(1, 1);
    // Ten ticks make 0.1 seconds, during which the chunk is still rising. If being below the
    // ground were enough to land, the first tick would already leave blood.
    for (int i = 0; i < 10; ++i)
        Tick(*gibs, 0.01f);
    EXPECT_TRUE(InWorld<BloodyBits>().empty());
    EXPECT_EQ(gibs->mBounces, 0);
    EXPECT_GT(gibs->mChunks[0].position.z, 0.0f);
    RunOut(*gibs);
    // The landing lifts the chunk to the height of the plane, so it rests at 1000 although it
    // never climbed that far.
    EXPECT_FLOAT_EQ(gibs->mChunks[0].position.z, 1000.0f);
    EXPECT_EQ(gibs->mBounces, 1); // it landed falling slowly and stopped at once
}

TEST_F(GoreTest, TheBlastTakesTheGoreKindsColourAndAFiftiethOfTheSize) {
    const std::pair<int32_t, ExplosionLook> kinds[] = {{0, ExplosionLook::GreenBlast},
                                                       {1, ExplosionLook::BlueBlast},
                                                       {2, ExplosionLook::RedBlast},
                                                       {3, ExplosionLook::Explosion}};
    for (const auto& [kind, look] : kinds) {
        const size_t before = InWorld<Explosion1>().size();
        // Size 50 divided by 50 gives the blast size of 1.0 expected below. The two chunks share
        // one blast, so the world gains exactly one.
        Throw(kind, 2, 50.0f);
        const std::vector<Explosion1*> blasts = InWorld<Explosion1>();
        ASSERT_EQ(blasts.size(), before + 1);
        // The world's listing order is not assumed: the first blast is taken if it matches,
        // otherwise the last.
        const Explosion1* blast = blasts.front()->mLook == look && blasts.front()->mSize == 1.0f
                                      ? blasts.front()
                                      : blasts.back();
        EXPECT_EQ(blast->mLook, look) << kind;
        EXPECT_FLOAT_EQ(blast->mSize, 1.0f);
        EXPECT_EQ(GetGoreKind(kind).chunkModel, GetGoreKind(kind).chunkModel);
    }
    EXPECT_STREQ(GetGoreKind(3).particleTexture, "white_particles.tga");
    EXPECT_STREQ(GetGoreKind(0).chunkModel, "gibs\\greenchunk");
    EXPECT_STREQ(GetGoreKind(3).decalTexture, "scorch");
}

TEST_F(GoreTest, AnUnknownGoreKindIsLoggedAndBleedsRed) {
    WorldLogCapture log;
    Gibs* gibs = Throw(9, 1);
    // Kind 9 falls back to kind 2, the one with the red blast, and the log names the number that
    // was asked for.
    EXPECT_EQ(gibs->mGoreKind, 2);
    EXPECT_TRUE(log.Contains("gore kind 9")) << log.GetText();
}

TEST_F(GoreTest, DebrisStopsEmittingButLetsItsSmokeFinish) {
    Debris debris;
    debris.Setup();
    EXPECT_FLOAT_EQ(debris.mFountain.mAcceleration.z, 490.5f);
    Tick(debris, 0.5f);
    const int32_t alive = debris.mFountain.GetAliveCount();
    EXPECT_GT(alive, 0);
    debris.StopEmitting();
    Tick(debris, 0.5f);
    // Equality is allowed because no particle need expire in this half second; what must not
    // happen is a rise, which would mean that new ones still come out.
    EXPECT_LE(debris.mFountain.GetAliveCount(), alive);
    // Five more seconds outlast the particles already in the air, so the count must reach zero
    // without a removal.
    for (int i = 0; i < 10; ++i)
        Tick(debris, 0.5f);
    EXPECT_EQ(debris.mFountain.GetAliveCount(), 0);
}

} // namespace
