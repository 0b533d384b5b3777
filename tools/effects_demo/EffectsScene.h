#pragma once
// The demo's scene on a stand-in height field: ground lit by a sun and an ambient light, facing
// sprites (animated rings and smoke, banners standing on the ground), all six sprite fountains,
// scorch marks and shadows on the ground, a decal draped over the cells and line lists.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Direct3DLitVertex.h"
#include "common/renderer/GroundSprite.h"
#include "common/renderer/LineList.h"
#include "common/renderer/ShadowSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "common/renderer/TerrainDecal.h"
#include "common/renderer/TerrainHeightFunction.h"
#include "common/renderer/WorldSprite.h"

#include <string>
#include <vector>

class EffectsScene {
public:
    // Where the effects will be seen from: the halo's bands stand across this line of sight.
    explicit EffectsScene(const Vector3& viewer);
    ~EffectsScene();

    // Loads every texture from the folder (the game's path syntax) and starts the fountains;
    // false when a texture is missing. The renderer must be running.
    bool Load(const std::string& folder);
    void Update(float elapsedSeconds);
    void Draw();

    static float GroundHeight(float x, float y);

private:
    bool ReadListAndSetDecalMaterial(const String& name);
    void BuildGround();
    void DrawGround();
    void SetUpFountains();
    void BuildLines();
    Vector3 OnGround(float x, float y, float above) const;

    Vector3 mViewer;
    TerrainHeightFunction mTerrain;

    std::vector<Direct3DLitVertex> mGround; // strips of lit vertices, row after row
    int mGroundColumns = 0;
    int mGroundStrips = 0;

    AnimatedSprite mSpark;
    AnimatedSprite mSmoke;
    AnimatedSprite mRing;
    AnimatedSprite mPuff; // runs its own animation
    WorldSprite mBanner;
    GroundSprite mScorch;
    ShadowSprite mShadow;
    TerrainDecal mDecal;

    SpriteFountain mSphere;
    RadialSpriteFountain mRadial;
    ConicalSpriteFountain mCone;
    CylindricalSpriteFountain mColumn;
    SpriteStream mStream;
    SpriteSphere mHalo;

    LineList mTracer;
    LineList mOctagon;
    float mTime = 0.0f;
};
