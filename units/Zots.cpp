/*
 * Builds and draws the sparks of a building from a table row picked by mBuildingKind. The kind is
 * the one field that is copied and saved; Build derives colours, points, sprites and fountains
 * from it. Build turns the row's offsets into world points once, so kind, position and orientation
 * must be set before it runs. Draw then shows more or fewer parts by the detail factor.
 */
#include "units/Zots.h"

#include "foundation/Buffer.h"
#include "units/EffectRecipes.h"
#include "world/BufferFields.h"
#include "world/ObjectMessages.h"

namespace {

// Kind 2 to 6, then every other kind.
const ZotsLayout kLayouts[] = {
    {0,
     3,
     6,
     150.0f,
     {{11.4f, -19.0f, 66.5f},
      {-22.8f, 0.0f, 66.5f},
      {11.4f, 19.0f, 66.5f},
      {-28.5f, -47.5f, 39.9f},
      {-28.5f, 47.5f, 39.9f},
      {11.4f, -19.0f, 66.5f}},
     {40.0f, 0.0f, 11.0f}},
    {0,
     3,
     7,
     150.0f,
     {{11.4f, -19.0f, 66.5f},
      {-22.8f, 0.0f, 66.5f},
      {11.4f, 19.0f, 66.5f},
      {-13.3f, -19.0f, 66.5f},
      {22.8f, 0.0f, 67.64f},
      {-13.3f, 19.0f, 66.5f},
      {11.4f, -19.0f, 66.5f}},
     {40.0f, 0.0f, 11.0f}},
    {0, 0, 2, 30.0f, {{-18.9f, 0.0f, 23.1f}, {18.9f, 0.0f, 23.1f}}, {0.0f, 0.0f, 10.0f}},
    {1, 1, 2, 30.0f, {{-27.9f, 0.0f, 34.1f}, {27.9f, 0.0f, 34.1f}}, {0.0f, 0.0f, 10.0f}},
    {2, 2, 2, 30.0f, {{-18.0f, 0.0f, 22.0f}, {18.0f, 0.0f, 22.0f}}, {0.0f, 0.0f, 10.0f}},
    {0,
     3,
     4,
     150.0f,
     {{30.4f, -50.54f, 38.0f},
      {30.4f, 50.54f, 36.1f},
      {-57.38f, 0.0f, 36.1f},
      {30.4f, -50.54f, 38.0f}},
     {40.0f, 0.0f, 11.0f}},
};

// Texture names of one colour. A layout uses one row for ring, blast and emitter particles, and
// may take the stream's particles from another.
struct ZotsColour {
    const char* ring;
    const char* particles;
    const char* blast;
};

const ZotsColour kColours[] = {
    {"green_ring_anim", "green_particles", "green_blast_anim"},
    {"blue_ring_anim", "blue_particles", "blue_blast_anim"},
    {"red_ring_anim", "red_particles", "red_blast_anim"},
    // The sparks of the white chain burn in both texture forms.
    {"ring_blast_anim", "napalm_head.tga", "ring_blast_anim"},
};

const ZotsColour& ColourAt(int32_t index) {
    // An index outside the four rows gives the green row instead of reading past the table.
    return kColours[index >= 0 && index < 4 ? index : 0];
}

} // namespace

const ZotsLayout& GetZotsLayout(int32_t buildingKind) {
    // Kind 2 is row 0 and kind 6 is row 4; any other kind, such as 0 or 9, takes row 5.
    return kLayouts[buildingKind >= 2 && buildingKind <= 6 ? buildingKind - 2 : 5];
}

ZotsDrawParts ZotsPartsAtDetail(float detail) {
    // The comparisons are strict: at 0.25 the emitters and rings show without the stream, at 0.3
    // the stream joins them, and the blast needs more than 0.5.
    return {detail > 0.1f, detail > 0.1f && detail > 0.25f, detail > 0.1f && detail > 0.5f};
}

Zots::Zots() {
    Track();
}

// Only the kind is carried over; the copy has to run Build for its own points, sprites and
// fountains.
Zots::Zots(const Zots& other) : EffectKind(other), mBuildingKind(other.mBuildingKind) {
    Track();
}

void Zots::Track() {
    TrackSprite(mRing);
    TrackSprite(mBlast);
    TrackFountain(mStream);
    // All ten emitters are tracked, as the number in use is not known until Build.
    for (ConicalSpriteFountain& emitter : mEmitters)
        TrackFountain(emitter);
}

int Zots::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            reinterpret_cast<Buffer*>(arg1)->WriteI32(mBuildingKind);
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        // A buffer without data skips this field and still reaches EffectKind. If the four bytes
        // are missing, the message ends with 0 and the base reads nothing.
        if (arg1 && reinterpret_cast<Buffer*>(arg1)->GetCursor()) {
            auto& buffer = *reinterpret_cast<Buffer*>(arg1);
            if (!CheckRecordRoom(buffer, 4, "Zots", s.mId))
                return 0;
            buffer.ReadI32(mBuildingKind);
        }
        break;
    default:
        break;
    }
    return EffectKind::HandleMessage(id, arg1, arg2);
}

void Zots::Build() {
    const ZotsLayout& layout = GetZotsLayout(mBuildingKind);
    mColour = layout.colour;
    mSecondColour = layout.secondColour;
    mEmitterCount = layout.emitterCount;
    mStreamLength = layout.streamLength;
    // The row's count bounds the loop. It must stay within the 8 offsets of a layout and the
    // kMaxEmitters entries of mPoints and mEmitters; the longest row has 7.
    for (int32_t i = 0; i < mEmitterCount; ++i) {
        Vector3 offset;
        vs.mOrientation.Rotate(layout.offsets[i], offset);
        mPoints[size_t(i)] = s.mPosition + offset;
    }
    Vector3 core;
    vs.mOrientation.Rotate(layout.core, core);
    mCore = s.mPosition + core;

    const ZotsColour& colour = ColourAt(mColour);
    LoadEffectSprite(mRing, colour.ring, 0.4f, 0.35f, 4, 2);
    LoadEffectSprite(mBlast, colour.blast, 0.4f, 0.35f, 3, 3);
    LoadEffectSprite(mParticleA, colour.particles, 0.05f, 0.35f, 1, 1);
    // Kind 2 has colours 0 and 3, so its emitters spray green_particles while its stream uses
    // napalm_head.tga.
    LoadEffectSprite(mParticleB, ColourAt(mSecondColour).particles, 0.05f, 0.35f, 1, 1);
    for (int32_t i = 0; i < mEmitterCount; ++i) {
        ConicalSpriteFountain& emitter = mEmitters[size_t(i)];
        emitter.mSprite = &mParticleA;
        emitter.Setup(1, DetailCount(50.0f), DetailCount(5.0f), Matrix43(), mPoints[size_t(i)],
                      Vector3(0.0f, 0.0f, 1.0f), 150.0f);
        StartFountain(emitter, 20.0f, 5.0f, 1.0f);
    }
    mStream.mSprite = &mParticleB;
    // The stream gets the points in table order. Rows with more than two points repeat the first
    // one at the end, which closes the chain; the two-point rows are a single stretch.
    mStream.Setup(1, DetailCount(150.0f), DetailCount(10.0f), Matrix43(), mEmitterCount,
                  mPoints.data(), mStreamLength);
    StartFountain(mStream, 0.0f, 0.0f, 6.0f);
}

void Zots::Draw(const Vector3& viewer) {
    const ZotsDrawParts parts = ZotsPartsAtDetail(EffectsDetailFactor);
    if (!parts.anything)
        return;
    if (parts.stream)
        mStream.Draw();
    for (int32_t i = 0; i < mEmitterCount; ++i) {
        mEmitters[size_t(i)].Draw();
        DrawFacingViewer(mRing, viewer, mPoints[size_t(i)]);
    }
    if (parts.blast)
        DrawFacingViewer(mBlast, viewer, mCore);
}
