// Building sparks: the layout of each building kind, the points turned with the building, what
// each detail setting draws and the building kind carried in the state record.

#include "tests/units/EffectTestSupport.h"
#include "units/Zots.h"

#include <numbers>

namespace {

// Holds one template for each test; Spawn sets the kind on it and makes the effect from it, so
// whatever a test puts on the template beforehand shapes the spawned effect.
class ZotsTest : public EffectFixture {
protected:
    ZotsTest() { mTemplate = static_cast<Zots*>(AddEffectTemplate("Zots")); }

    // The kind goes on the template before the spawn because the colours, emitters and stream are
    // chosen while the effect is being set up. The template keeps the last kind given.
    Zots* Spawn(int32_t kind, const Vector3& position = Vector3(100.0f, 200.0f, 0.0f)) {
        mTemplate->mBuildingKind = kind;
        auto* zots = dynamic_cast<Zots*>(SpawnEffectAt("Zots", position));
        EXPECT_NE(zots, nullptr);
        return zots;
    }

    Zots* mTemplate = nullptr;
};

TEST_F(ZotsTest, EachBuildingKindHasItsColoursEmittersAndStream) {
    struct Row {
        int32_t kind, colour, secondColour, emitters;
        float streamLength;
    };
    // Kinds 1, 7 and -1 have no layout of their own and share one result: colours 0 and 3, four
    // emitters and a stream of 150.
    const Row rows[] = {{2, 0, 3, 6, 150.0f}, {3, 0, 3, 7, 150.0f}, {4, 0, 0, 2, 30.0f},
                        {5, 1, 1, 2, 30.0f},  {6, 2, 2, 2, 30.0f},  {1, 0, 3, 4, 150.0f},
                        {7, 0, 3, 4, 150.0f}, {-1, 0, 3, 4, 150.0f}};
    SetDetailSetting(9);
    for (const Row& row : rows) {
        Zots* zots = Spawn(row.kind); // built on the visual set-up of a copy (128)
        EXPECT_EQ(zots->mColour, row.colour) << row.kind;
        EXPECT_EQ(zots->mSecondColour, row.secondColour) << row.kind;
        EXPECT_EQ(zots->mEmitterCount, row.emitters) << row.kind;
        EXPECT_EQ(zots->mStreamLength, row.streamLength) << row.kind;
        EXPECT_EQ(zots->mStream.mPointCount, row.emitters) << row.kind;
        for (int32_t i = 0; i < row.emitters; ++i)
            EXPECT_TRUE(zots->mEmitters[size_t(i)].IsActive()) << row.kind << " " << i;
        // The slot after the last emitter must stay idle. With the seven emitters of kind 3 this
        // reads index 7, so the array needs at least eight slots.
        EXPECT_FALSE(zots->mEmitters[size_t(row.emitters)].IsActive()) << row.kind;
    }
}

TEST_F(ZotsTest, PointsAreTurnedWithTheBuildingAndLongChainsCloseTheirLoop) {
    const Vector3 position(100.0f, 200.0f, 5.0f);
    mTemplate->vs.mOrientation = Quat(Vector3(0.0f, 0.0f, 1.0f), std::numbers::pi_v<float> / 2);
    Zots* zots = Spawn(2, position);
    // (11.4, -19, 66.5) turned a quarter left is (19, 11.4, 66.5).
    EXPECT_NEAR(zots->mPoints[0].x, 100.0f + 19.0f, 1e-3f);
    EXPECT_NEAR(zots->mPoints[0].y, 200.0f + 11.4f, 1e-3f);
    EXPECT_NEAR(zots->mPoints[0].z, 5.0f + 66.5f, 1e-3f);
    // Kind 2 has six points, and the last repeats the first to close the loop.
    EXPECT_EQ(zots->mPoints[5], zots->mPoints[0]);
    // The quarter turn carries the building's x axis onto world y, so a core 40 ahead and 11 up
    // lands at y 240 and z 5 + 11 = 16.
    EXPECT_NEAR(zots->mCore.y, 200.0f + 40.0f, 1e-3f);
    EXPECT_NEAR(zots->mCore.z, 16.0f, 1e-3f);
}

TEST_F(ZotsTest, DetailSettingsDrawMoreOfTheSparks) {
    struct Row {
        int setting;
        bool anything, stream, blast;
    };
    // The lowest setting draws nothing; 0.2 only the emitters and rings; 0.5 is not above 0.5.
    const Row rows[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                        {4, true, true, false},   {5, true, true, true},   {9, true, true, true}};
    for (const Row& row : rows) {
        // Setting n becomes the factor (n + 1) × 0.1, so 4 gives 0.5 without the blast and 5 gives
        // 0.6 with it.
        const ZotsDrawParts parts = ZotsPartsAtDetail(float(row.setting + 1) * 0.1f);
        EXPECT_EQ(parts.anything, row.anything) << row.setting;
        EXPECT_EQ(parts.stream, row.stream) << row.setting;
        EXPECT_EQ(parts.blast, row.blast) << row.setting;
    }
}

TEST_F(ZotsTest, ParticleCountsFollowTheDetail) {
    SetDetailSetting(4);
    Zots* zots = Spawn(4);
    EXPECT_EQ(zots->mEmitters[0].GetParticleCount(), 25);
    EXPECT_EQ(zots->mStream.GetParticleCount(), 75);
}

TEST_F(ZotsTest, TheBuildingKindTravelsInTheStateRecord) {
    Zots* zots = Spawn(5);
    for (int id : {MsgWriteState, MsgWriteNetworkState}) {
        const std::string record = WrittenBy(*zots, id);
        EXPECT_EQ(record.substr(0, 4), Bytes().I32(5).str());
        Buffer buffer(4096);
        buffer.Write(uint16_t(record.size()), record.data());
        buffer.Rewind();
        Zots copy;
        // Relies on each read message being numbered one above its write message.
        copy.HandleMessage(id + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_EQ(copy.mBuildingKind, 5);
    }
    WorldLogCapture log;
    // Two bytes cannot hold the four-byte kind, so the read returns 0, leaves the kind at 0 and
    // logs the class name.
    Buffer cut(2);
    cut.WriteU8(1), cut.WriteU8(2);
    cut.Rewind();
    Zots copy;
    EXPECT_EQ(copy.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&cut), 0), 0);
    EXPECT_EQ(copy.mBuildingKind, 0);
    EXPECT_TRUE(log.Contains("Zots")) << log.GetText();
}

} // namespace
