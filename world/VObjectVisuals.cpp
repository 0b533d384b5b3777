// The visuals of visible objects: file names, loading by resource kind, the levels of detail,
// the bounding box and collision sphere it gives, shadows, highlight tints and drawing.

#include "common/renderer/Light.h"
#include "common/renderer/ShadowSprite.h"
#include "common/renderer/TerrainDecal.h"
#include "common/renderer/WorldSprite.h"
#include "foundation/Debugger.h"
#include "models/Model.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// UpdateBounds shrinks a larger box evenly until its radius comes down to this.
constexpr float kMaxCollisionRadius = 127.99f;
// Sprite frames have this limit of their own; the five model slots don't bind them.
constexpr int32_t kMaxSpriteFrames = 256;
constexpr float kCompletedBuilding = 0.999f;

Vector3 Times(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// The lights of the highlight states, made once and shared.
struct HighlightLights {
    AmbientLight white{Color(255, 255, 255, 255)};
    AmbientLight immobile{Color(128, 128, 255, 255)};
    AmbientLight traitor{Color(255, 128, 0, 255)};
    AmbientLight terrified{Color(255, 255, 0, 255)};
    AmbientLight terrifying{Color(255, 128, 128, 255)};
    AmbientLight cloaked{Color(50, 50, 50, 255)};
    AmbientLight dim{Color(51, 51, 51, 255)};
    DirectionalLight sun;

    // The sun is a straight-down vector tilted 45 degrees about the Y axis, so its horizontal and
    // vertical parts are equally long, about 0.707.
    HighlightLights() : sun(SunDirection(), Color(204, 204, 204, 255)) {}
    static Vector3 SunDirection() {
        Vector3 direction;
        Quat(Vector3(0.0f, 1.0f, 0.0f), std::numbers::pi_v<float> / 4.0f)
            .Rotate(Vector3(0.0f, 0.0f, -1.0f), direction);
        return direction;
    }
    // Default and Stale both fall through to the dim light; RelightLevel adds the sun to it for
    // Default.
    Light* Ambient(HighlightState state) {
        switch (state) {
        case HighlightState::Immobile:
            return &immobile;
        case HighlightState::Traitor:
            return &traitor;
        case HighlightState::Terrified:
            return &terrified;
        case HighlightState::Terrifying:
            return &terrifying;
        case HighlightState::Selected:
            return &white;
        case HighlightState::Cloaked:
            return &cloaked;
        default:
            return &dim;
        }
    }
};

// The lights are built at the first call and live until the program exits, so the pointers given
// to models stay valid meanwhile.
HighlightLights& GetHighlightLights() {
    static HighlightLights lights;
    return lights;
}

void LightWhite(Model* model) {
    if (model)
        model->ApplyLight(&GetHighlightLights().white, true);
}

// `name` is both input and output: the bare name goes in, the full path comes out, and an empty
// name is left as it was with false returned. A negative index leaves the number out; otherwise it
// is padded to four digits, so "rock" with 7 and ".bmp" gives the folder followed by
// "rock0007.bmp".
bool BuildName(String& name, int index, const std::string& folder, const char* ending) {
    if (IsEmptyName(name))
        return false;
    std::string path = folder + name.GetText();
    if (index >= 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", index);
        path += number;
    }
    name = (path + ending).c_str();
    return true;
}

} // namespace

// Unlike the bitmap names, the number is not padded: "rock" with index 2 ends in "rock2.sob", and
// with -1 in "rock.sob".
bool VObject::MakeModelPath(String& name, int index) const {
    if (IsEmptyName(name))
        return false;
    std::string path = GetObjectVisualSettings().modelPath + name.GetText();
    if (index >= 0)
        path += std::to_string(index);
    name = (path + ".sob").c_str();
    return true;
}

bool VObject::BuildTextureFileName(String& name, int index) const {
    const ObjectVisualSettings& settings = GetObjectVisualSettings();
    return BuildName(name, index, settings.lowResMode ? settings.lowResPath : settings.hiResPath,
                     settings.alphaTextures ? "t.tga" : ".bmp");
}

bool VObject::BuildBitmapFileName(String& name, int index) const {
    const ObjectVisualSettings& settings = GetObjectVisualSettings();
    return BuildName(name, index, settings.lowResMode ? settings.lowResPath : settings.hiResPath,
                     ".bmp");
}

// Bounds the count for indexing mModels whatever the record holds: -2 gives 0 and 9 gives 5.
int VObject::GetModelCount() const {
    return std::clamp(vs.mNumRsrc, 0, kModelSlots);
}

void VObject::SetModel(int slot, Model* model) {
    if (slot >= 0 && slot < kModelSlots)
        mModels[size_t(slot)] = model;
}

// Runs once per object. The steps depend on their order: a box from the radius, then loading,
// which may replace that box, then scaling, then the radius and centre from the scaled box, and
// last the shadow, which is sized by it.
void VObject::InitVisuals() {
    if (vs.mVisualsReady)
        return;
    // Set before the early return and the loading, so an object with no resource name or a failed
    // load is not tried again. The loaders may overwrite it with a level count, which is still
    // non-zero.
    vs.mVisualsReady = 1;
    // Dividing by the square root of 2 puts the corners of the square base on the collision
    // circle: a radius of 10 gives sides from -7.07 to 7.07.
    const float r = GetCollisionRadius() / 1.4142135f;
    mBounds = Boundbox(Vector3(-r, -r, 0.0f), Vector3(r, r, r));
    if (IsEmptyName(mRsrcName))
        return;
    if ((s.mRsrcType == 3 || s.mRsrcType == 4) && vs.mNumRsrc != GetModelCount()) {
        // The count comes from the file; there are five model slots and no fewer than none.
        gDebugger << mName.GetText() << ": " << vs.mNumRsrc << " model levels; using "
                  << GetModelCount() << '\n'
                  << std::flush;
        gDebugger.Flush();
        vs.mNumRsrc = GetModelCount();
    }
    switch (s.mRsrcType) {
    case 3:
        LoadStaticModels(mRsrcName);
        AdoptModelBounds();
        break;
    case 1:
    case 2:
        if (!mSprites)
            LoadSprites(mRsrcName, s.mRsrcType == 1);
        break;
    case 4:
        LoadAnimatedModel(mRsrcName);
        AdoptModelBounds();
        break;
    default:
        break;
    }
    // The box is scaled here, after loading: LoadSprites multiplies the unscaled box by the same
    // factors itself, and would apply them twice if this came first.
    mBounds.Scale(Times(vs.mScale, vs.mBBoxScale));
    UpdateBounds();
    if (mShadowMode != 0)
        CreateShadow();
}

void VObject::AdoptModelBounds() {
    // A model without geometry has an empty box; the radius box stays then.
    if (mModels[0] && !mModels[0]->mBounds.IsEmpty())
        mBounds = mModels[0]->mBounds;
}

// A single model has no number in its name, while several are numbered from 0. Reduced detail
// loads just the last level into slot 0: with four levels, that is number 3.
void VObject::LoadStaticModels(const String& name) {
    WorldGame& game = GetWorldGame();
    const int count = GetModelCount();
    auto load = [&](int slot, int index) {
        String path = name;
        if (MakeModelPath(path, index))
            mModels[size_t(slot)] = game.LoadStaticModel(path);
        if (mLightMode == 1)
            LightWhite(mModels[size_t(slot)]);
    };
    if (count == 1) {
        load(0, -1);
    } else if (count > 1 && GetWorldShell().IsReducedDetail()) {
        // The original level count is kept here, since mNumRsrc drops to 1 to make GetDrawModel
        // and SelectLevel stay on slot 0.
        vs.mVisualsReady = count;
        load(0, count - 1);
        vs.mNumRsrc = 1;
    } else {
        for (int i = 0; i < count; ++i)
            load(i, i);
    }
}

// Level 0 has no number here, and the further levels are numbered from 1. The name is split at its
// first backslash: "a\b" gives the folder "models\a" and the base "b"; without a backslash the
// whole name is the base.
void VObject::LoadAnimatedModel(const String& name) {
    int count = GetModelCount();
    if (count <= 0)
        return;
    const std::string rsrc = name.GetText();
    const size_t split = rsrc.find('\\');
    const std::string folder =
        "models\\" + (split == std::string::npos ? std::string() : rsrc.substr(0, split));
    const std::string base = split == std::string::npos ? rsrc : rsrc.substr(split + 1);
    std::string levels[kModelSlots];
    if (GetWorldShell().IsReducedDetail()) {
        levels[0] = count > 1 ? base + std::to_string(count - 1) : base;
        vs.mVisualsReady = count;
        count = vs.mNumRsrc = 1;
    } else {
        for (int i = 0; i < count; ++i)
            levels[i] = i == 0 ? base : base + std::to_string(i);
    }
    // SetAnimator takes ownership and resets the animation state; the result may be null, in which
    // case the model slots stay as they were.
    SetAnimator(GetWorldGame().CreateAnimator(folder, levels, count, mMotionSetName));
    if (!mAnimator)
        return;
    // The animator may hold fewer levels than were asked for, so both counts bound the loop.
    for (int i = 0; i < count && i < Animator()->GetLevelCount(); ++i) {
        Animator()->SetLevel(i);
        Model* model = Animator()->GetLevelModel(i);
        mModels[size_t(i)] = model;
        // The highlight lights must be applied now: mLevelLight starts out as Default, so Render
        // would see no change of state and leave an unlit model as it is.
        if (mLightMode == 1)
            LightWhite(model);
        else if (mLightMode == 2)
            RelightLevel(i, HighlightState::Default, model);
    }
    // The loop leaves the animator on the last level it visited.
    Animator()->SetLevel(0);
}

// Counts the frames that load, in mNumRsrc, and packs them without gaps: if the third of four
// fails, slots 0 to 2 hold frames 0, 1 and 3 and the count is 3. The array has at least one
// element even when no frame is wanted.
void VObject::LoadSprites(const String& name, bool heightless) {
    const int32_t wanted = std::clamp(vs.mNumRsrc, 0, kMaxSpriteFrames);
    mSprites = std::make_unique<WorldSprite[]>(size_t(std::max(wanted, 1)));
    vs.mNumRsrc = 0;
    const Vector3 size = Times(mBounds.max, Times(vs.mScale, vs.mBBoxScale));
    WorldGame& game = GetWorldGame();
    for (int32_t i = 0; i < wanted; ++i) {
        // A fresh copy for each frame, because building the file name overwrites it with the full
        // path.
        String path = name;
        if (!BuildTextureFileName(path, wanted == 1 ? -1 : i))
            break;
        if (game.LoadSpriteFrame(mSprites[size_t(vs.mNumRsrc)], path, size, heightless))
            ++vs.mNumRsrc;
    }
    mSpriteCount = vs.mNumRsrc;
}

// Derives the collision radius and centre from the box, so it must follow each change of mBounds.
// Resource type 1 leaves the height out: half sizes of 3, 4 and 5 give a radius of 5 there, and
// about 7.07 for the other types.
void VObject::UpdateBounds() {
    if (mBounds.min.z < 0.0f)
        mBounds.min.z = 0.0f;
    Vector3 half = (mBounds.max - mBounds.min) / 2.0f;
    const float flat = half.x * half.x + half.y * half.y;
    float r = std::sqrt(s.mRsrcType == 1 ? flat : flat + half.z * half.z);
    // A radius of 255.98 gives a factor of 0.5 on all three axes, which keeps the box's
    // proportions; the half sizes are then taken again from the smaller box.
    if (r > kMaxCollisionRadius) {
        const float shrink = kMaxCollisionRadius / r;
        mBounds.Scale(Vector3(shrink, shrink, shrink));
        half = (mBounds.max - mBounds.min) / 2.0f;
        r = kMaxCollisionRadius;
    }
    // The database is told both radii, so this comes before the old one is overwritten.
    ObjectDatabase::NoteResized(*this, s.mCollisionRadius, r);
    s.mCollisionRadius = r;
    // CollisionOffset compares this centre with its memo, so a changed value makes it turn the
    // offset afresh.
    s.mCollisionCenter = mBounds.min + half;
    if (mShadowDecal)
        mShadowDecal->Build(s.mPosition + mBounds.min, s.mPosition + mBounds.max);
    NoteMoved(); // the collision detector's search reaches as far as the new radius
}

// The box already carries the old scale, so it is multiplied by the ratio: going from 2 to 3
// stretches it by 1.5. An old scale of 0 gives a factor of 1, which avoids a division by zero.
void VObject::SetScale(const Vector3& scale) {
    const Vector3 factor(vs.mScale.x != 0.0f ? scale.x / vs.mScale.x : 1.0f,
                         vs.mScale.y != 0.0f ? scale.y / vs.mScale.y : 1.0f,
                         vs.mScale.z != 0.0f ? scale.z / vs.mScale.z : 1.0f);
    vs.mScale = scale;
    // Before the visuals there is no box to scale: they make it and scale it by the stored scale,
    // and until then the radius stays the record's rather than that of an empty box.
    if (!vs.mVisualsReady)
        return;
    mBounds.Scale(factor);
    UpdateBounds();
}

// Needs the final box, which gives both kinds of shadow their size. When the name is empty or the
// texture fails to load, the mode drops to 0, so DrawShadow and UpkeepDecal pass the object by.
void VObject::CreateShadow() {
    if (IsEmptyName(mShadowName)) {
        mShadowMode = 0;
        return;
    }
    const String texture = (std::string(mShadowName.GetText()) +
                            (GetObjectVisualSettings().alphaTextures ? ".tga" : ".bmp"))
                               .c_str();
    if (mShadowMode == 1) {
        mShadowSprite = std::make_unique<ShadowSprite>();
        if (!mShadowSprite->Load(texture, mBounds.GetSizeX() / 2.0f * mShadowScale,
                                 mBounds.GetSizeY() / 2.0f * mShadowScale, false)) {
            mShadowSprite.reset();
            mShadowMode = 0;
        }
    } else if (mShadowMode == 2) {
        mShadowDecal = std::make_unique<TerrainDecal>();
        if (!mShadowDecal->SetMaterial(texture)) {
            mShadowDecal.reset();
            mShadowMode = 0;
            return;
        }
        mShadowDecal->Build(s.mPosition + mBounds.min, s.mPosition + mBounds.max);
    }
}

// Higher levels are for greater distances, compared as squares to save the root. With limits of
// 10, 20 and 30, a viewpoint 15 away gives 225, between 100 and 400, so level 1. Setting 0 takes
// the last level at any distance, and setting 1 starts no lower than level 1.
int VObject::SelectLevel() const {
    const GameThing* viewpoint = GetWorldGame().GetViewpoint();
    if (!viewpoint)
        return 0;
    const int last = std::max(GetModelCount() - 1, 0);
    const int32_t lod = GetObjectVisualSettings().modelLod;
    if (lod == 0)
        return last;
    const float d2 = (viewpoint->s.mPosition - s.mPosition).LengthSquared();
    const bool far = vs.mLodDistance[0] * vs.mLodDistance[0] <= d2;
    int level;
    if (lod == 1)
        level = far ? 2 : 1;
    else if (!far)
        level = 0;
    else if (d2 < vs.mLodDistance[1] * vs.mLodDistance[1])
        level = 1;
    else if (d2 < vs.mLodDistance[2] * vs.mLodDistance[2])
        level = 2;
    else
        level = 3;
    // The choice above ends at 3, and an object with fewer levels uses its last one: level 3 with
    // two models becomes 1.
    return std::min(level, last);
}

Model* VObject::GetDrawModel() const {
    const int count = GetModelCount();
    if (count == 0)
        return nullptr; // nothing loaded: there is no level to draw
    return count == 1 ? mModels[0] : mModels[size_t(SelectLevel())];
}

// The first test that holds wins, so the order of the tests sets the precedence, not the enum's
// numbers: a selected creature that is immobile shows as Immobile.
HighlightState VObject::GetHighlightState() const {
    WorldGame& game = GetWorldGame();
    const bool creature = (ObjectTypeBits & type_bits::kCreature) != 0;
    const CreatureMood mood = creature ? game.GetCreatureMood(*this) : CreatureMood{};
    if (mImmobileTime > 0.0f)
        return HighlightState::Immobile;
    if (mood.traitor)
        return HighlightState::Traitor;
    if (mood.terrified)
        return HighlightState::Terrified;
    if (mood.terrifying)
        return HighlightState::Terrifying;
    if (game.IsSelected(*this))
        return HighlightState::Selected;
    if (mCloakTime >= 0.0f)
        return HighlightState::Cloaked;
    return HighlightState::Default;
}

// The state is recorded even without a model, so Render does not come back here each frame for an
// empty level.
void VObject::RelightLevel(int level, HighlightState state, Model* model) {
    mLevelLight[size_t(level)] = state;
    if (!model)
        return;
    model->ClearLighting();
    HighlightLights& lights = GetHighlightLights();
    model->ApplyLight(lights.Ambient(state), true);
    // The dim ambient 51 and the sun's 204 add up to 255, so a surface facing the sun gets full
    // white.
    if (state == HighlightState::Default)
        model->ApplyLight(&lights.sun, true);
    model->PropagateColors();
}

void VObject::Render() {
    if (!mVisible)
        return;
    // Drawing moves the object itself to the ground height, so the collision centre has to be
    // placed again with it.
    if (vs.mPlacement & kFollowTerrain) {
        s.mPosition.z = GroundedZ(GetWorldGround().GetHeight(s.mPosition.x, s.mPosition.y));
        UpdateCollisionCenter();
    }
    switch (s.mRsrcType) {
    case 1:
    case 2:
        if (mSprites && mSpriteCount > 0) {
            if (const GameThing* viewpoint = GetWorldGame().GetViewpoint())
                mSprites[0].Draw(viewpoint->s.mPosition - s.mPosition, s.mPosition);
        }
        break;
    case 3:
        if (Model* model = GetDrawModel())
            model->RenderAt(s.mPosition, vs.mOrientation, vs.mScale);
        break;
    case 4:
        if (mAnimator) {
            // The level indexes mLevelLight, so it is held to the five slots.
            const int level = std::clamp(Animator()->GetLevel(), 0, kModelSlots - 1);
            Model* model = Animator()->GetLevelModel(level);
            if (mLightMode == 2) {
                // Relit only when the state changes.
                const HighlightState state = GetHighlightState();
                // Each level remembers its own state, so one that was out of use during a change
                // is relit when it is next drawn.
                if (mLevelLight[size_t(level)] != state)
                    RelightLevel(level, state, model);
            }
            if (model)
                model->RenderAt(s.mPosition, vs.mOrientation, vs.mScale);
        }
        break;
    default:
        break;
    }
}

// The ground height goes into a local copy, so unlike Render this leaves the object's position
// alone.
void VObject::DrawShadow() {
    if (mShadowMode == 1 && mShadowSprite) {
        Vector3 position = s.mPosition;
        if (vs.mPlacement & kFollowTerrain)
            position.z = GroundedZ(GetWorldGround().GetHeight(position.x, position.y));
        mShadowSprite->Draw(position, vs.mOrientation, 1.0f);
    } else if (mShadowMode == 2 && mShadowDecal) {
        // A building's decal is held back until its completion reaches 0.999.
        if ((ObjectTypeBits & type_bits::kBuilding) &&
            GetWorldGame().GetBuildingCompletion(*this) < kCompletedBuilding)
            return;
        mShadowDecal->Draw();
    }
}

void VObject::UpkeepDecal() {
    if (!GetObjectVisualSettings().shadowsOn || mShadowMode != 2 || !mShadowDecal)
        return;
    if (mShadowDecal->mQuadrantsPending)
        mShadowDecal->CheckQuadrants();
    // The flag is read again here: if the check above clears it, the quadrants are updated in the
    // same call.
    if (mVisible && !mShadowDecal->mQuadrantsPending)
        mShadowDecal->UpdateQuadrants();
}
