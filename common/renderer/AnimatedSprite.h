#pragma once
// Camera-facing textured quads. AnimatedSprite is a centred quad whose texture is a grid of
// animation frames played on a timer; projectiles, effects, world markers and every sprite
// particle draw through one. The quad, its facing transform and the material loading here are
// shared with WorldSprite.

#include "common/math/Matrix43.h"
#include "common/math/Vector3.h"
#include "common/renderer/Direct3DLitVertex.h"
#include "foundation/Filename.h"
#include "foundation/String.h"

#include <cstdint>

class Material;
class SpriteBatch;

// Four lit vertices in the quad's own x-z plane (its face looks along y), drawn as the two
// triangles 0-1-2 and 1-3-2. Vertex 0 is right-bottom, 1 left-bottom, 2 right-top, 3 left-top.
struct SpriteQuad {
    SpriteQuad(); // white, specular 0, the whole texture, all corners at the origin

    void SetCorners(float left, float right, float bottom, float top);
    void SetTexCoords(float leftU, float rightU, float topV, float bottomV);
    // Turns the quad toward the viewer at `position`, draws it with the material (two
    // triangles counted by the renderer) and puts the world matrix back as it was.
    void DrawFacing(Material* material, const Vector3& viewDirection, const Vector3& position,
                    bool tilt) const;

    std::uint16_t mIndices[6];
    Direct3DLitVertex mVertices[4];
};

// The transform that stands a quad at `position` with its face across the view direction
// (viewer to sprite, or back). Without tilt it only turns about the vertical, so a sprite seen
// from above stays upright; with tilt it also pitches toward the viewer.
Matrix43 FacingTransform(const Vector3& viewDirection, const Vector3& position, bool tilt);

// The texture list read beside a sprite's image: the name up to its extension, then ".cxp".
Filename TextureListNameFor(const String& name);
// The material of a sprite's texture, after reading its texture list when asked; null when
// there is nothing to show: no material, no texture, or a texture whose file could not be loaded
// (the texture manager shows plain red in its place, which callers treat as missing).
Material* LoadSpriteMaterial(const String& name, bool readList);

class AnimatedSprite {
public:
    AnimatedSprite() = default;
    // Copies start again from the first frame.
    AnimatedSprite(const AnimatedSprite& other);
    AnimatedSprite& operator=(const AnimatedSprite& other);
    virtual ~AnimatedSprite();

    // A sprite of width x height (1 x 1 is a 50-unit square). False, and the sprite draws
    // nothing, when its texture is missing. `unused` is not consulted.
    bool Load(const String& name, float width, float height, bool readList, std::int32_t unused = 0,
              std::uint8_t tilt = 0);
    // The size's x and y are the width and height.
    bool Load(const String& name, const Vector3& size, bool readList, std::int32_t unused = 0,
              std::uint8_t tilt = 0);
    void SetSize(float width, float height);
    void SetSize(const Vector3& size);
    // Splits the texture into columns x rows frames, played in order over the total time.
    void SetFrameGrid(float totalSeconds, std::int32_t columns, std::int32_t rows);
    // Steps at most one frame; the time beyond that step is dropped.
    void Update(float elapsedSeconds);
    // Draws the quad at the position facing the viewer; frame -1 keeps the sprite's own frame,
    // any other becomes the current one (frames past the grid wrap round, as the animation
    // does).
    void Draw(const Vector3& viewDirection, const Vector3& position, std::int32_t frame = -1);
    // The same quad, frame and facing as Draw, gathered into a batch to be drawn with others.
    void AddTo(SpriteBatch& batch, const Vector3& viewDirection, const Vector3& position,
               std::int32_t frame = -1);

    std::int32_t GetFrameCount() const { return mFrameCount; }
    std::int32_t GetCurrentFrame() const { return mCurrentFrame; }
    bool IsLoaded() const { return mMaterial != nullptr; }

    SpriteQuad mQuad;
    Material* mMaterial = nullptr; // not owned
    std::uint8_t mTilt = 0;        // 1: pitches toward the viewer as well
    float mFrameWidth = 1.0f;      // texture units
    float mFrameHeight = 1.0f;
    std::int32_t mCurrentFrame = 0;
    std::int32_t mFrameCount = 1;
    std::int32_t mColumns = 1;
    std::int32_t mRows = 1;
    float mFrameTime = 1.0f; // seconds
    float mTimeLeft = 1.0f;

private:
    void ShowFrame(std::int32_t frame);
    // Shows the frame asked for (-1: the sprite's own); false when there is nothing to draw.
    bool TakeFrame(std::int32_t frame);
};
