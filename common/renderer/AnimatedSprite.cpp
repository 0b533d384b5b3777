/*
 * Plays a grid of texture frames on a camera-facing quad. Loading finds the material and sizes the
 * quad, SetFrameGrid divides the texture into cells, and Update only advances the frame number.
 * The quad's texture coordinates follow when Draw or AddTo passes through TakeFrame, which also
 * refuses a sprite without a material. Both then use FacingTransform, one to draw at once through
 * the renderer's world matrix, the other to hand the quad to a batch.
 */
#include "common/renderer/AnimatedSprite.h"

#include "common/math/Matrix44.h"
#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/MaterialProperties.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/SpriteBatch.h"
#include "common/renderer/Texture.h"
#include "foundation/Debugger.h"

#include <cmath>
#include <cstring>

namespace {

// 50 units a side at size 1.
constexpr float kHalfExtentPerUnit = 25.0f;
// A frame grid wider or taller than this is refused: its frame count must stay an int.
constexpr std::int32_t kMaxFrameGridSide = 1024;

// Falling back to 1 keeps the frame count at 1 or more, so the divisions and remainders by it stay
// defined.
std::int32_t GridSide(std::int32_t side, const char* what) {
    if (side >= 1 && side <= kMaxFrameGridSide)
        return side;
    gDebugger << "AnimatedSprite::SetFrameGrid: " << side << ' ' << what
              << " cannot make a frame grid; 1 is used" << '\n'
              << std::flush;
    gDebugger.Flush();
    return 1;
}

// 0 .. count - 1, negative frames included.
std::int32_t WrapFrame(std::int32_t frame, std::int32_t count) {
    // The remainder takes the sign of the frame: with 8 frames, -1 gives -1 and then 7, while 9
    // gives 1.
    const std::int32_t wrapped = frame % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

} // namespace

// The two triangles share the edge 1-2 and wind the same way round, so both face the same side.
SpriteQuad::SpriteQuad() : mIndices{0, 1, 2, 1, 3, 2} {
    for (Direct3DLitVertex& vertex : mVertices)
        vertex.SetColor(Color::White);
    SetTexCoords(0.0f, 1.0f, 0.0f, 1.0f);
}

void SpriteQuad::SetCorners(float left, float right, float bottom, float top) {
    mVertices[0].SetPosition(right, 0.0f, bottom);
    mVertices[1].SetPosition(left, 0.0f, bottom);
    mVertices[2].SetPosition(right, 0.0f, top);
    mVertices[3].SetPosition(left, 0.0f, top);
}

// Vertices 0 and 1 are the bottom pair and take bottomV: v grows down the texture while the quad's
// z grows upward.
void SpriteQuad::SetTexCoords(float leftU, float rightU, float topV, float bottomV) {
    mVertices[0].SetTexCoords(rightU, bottomV);
    mVertices[1].SetTexCoords(leftU, bottomV);
    mVertices[2].SetTexCoords(rightU, topV);
    mVertices[3].SetTexCoords(leftU, topV);
}

void SpriteQuad::DrawFacing(Material* material, const Vector3& viewDirection,
                            const Vector3& position, bool tilt) const {
    // A copy rather than a reference, so it still holds the old transform when it is put back
    // after the draw.
    const Matrix44 previousWorld = gRenderer.mWorldMatrix;
    gRenderer.SetWorldMatrix43(FacingTransform(viewDirection, position, tilt));
    gRenderer.SetMaterial(material);
    // A failed draw is not reported: the frame goes on (the renderer still counts it).
    gRenderer.DrawIndexedTriangles(mVertices, 4, mIndices, 6, 0);
    gRenderer.SetWorldMatrix(previousWorld);
}

// The yaw atan2(d.y, d.x) + pi/2 about z, then (with tilt) the pitch -atan2(d.z, |d.xy|) about
// the yawed x axis, written out from the sines and cosines those angles have.
Matrix43 FacingTransform(const Vector3& viewDirection, const Vector3& position, bool tilt) {
    // The first three rows of the result are where the quad's x, y and z axes end up. With tilt
    // the y row works out as -d / |d|, so the face looks straight back along the view direction;
    // without tilt it is the same with z left out. For d = (0, 1, 0), c is -1 and s is 0, which
    // gives x row (-1, 0, 0) and y row (0, -1, 0).
    const Vector3& d = viewDirection;
    const float across = std::sqrt(d.x * d.x + d.y * d.y);
    // cos and sin of the yaw; straight up or down the yaw is pi/2, as atan2(0, 0) = 0 gives.
    const float c = across > 0.0f ? -d.y / across : 0.0f;
    const float s = across > 0.0f ? d.x / across : 1.0f;
    float pitchCos = 1.0f, pitchSin = 0.0f;
    if (tilt) {
        const float length = std::sqrt(across * across + d.z * d.z);
        // A zero direction has no pitch to take, so the level values above stand and nothing is
        // divided by zero.
        if (length > 0.0f) {
            pitchCos = across / length;
            pitchSin = -d.z / length;
        }
    }
    return Matrix43(c, s, 0.0f,                            //
                    -s * pitchCos, c * pitchCos, pitchSin, //
                    s * pitchSin, -c * pitchSin, pitchCos, //
                    position.x, position.y, position.z);
}

// "fx\blast.tga" becomes "fx\blast.cxp". In "fx.old\blast" the last dot, at 2, lies before the
// separator at 6, so all 12 characters are kept and the result is "fx.old\blast.cxp".
Filename TextureListNameFor(const String& name) {
    const char* text = name.GetText();
    const char* dot = std::strrchr(text, '.');
    const char* separator = std::strrchr(text, '\\');
    if (const char* slash = std::strrchr(text, '/'); slash > separator)
        separator = slash;
    // Only a dot in the file part starts an extension: ".\fx\blast" has none.
    const std::size_t keep = dot && dot > separator ? std::size_t(dot - text) : std::strlen(text);
    Filename list = name.Left(static_cast<std::uint32_t>(keep));
    list += ".cxp";
    return list;
}

Material* LoadSpriteMaterial(const String& name, bool readList) {
    if (!gRenderer.mMaterialManager)
        return nullptr;
    if (readList)
        gRenderer.mMaterialManager->ReadTextureList(TextureListNameFor(name));
    Material* material = gRenderer.GetMaterial(name, true);
    if (!material || !material->mTexture)
        return nullptr;
    if (TextureKey(material->mTexture->mFileName) != TextureKey(name))
        return nullptr; // the stand-in for a file that could not be loaded
    return material;
}

// The quad is copied with the texture coordinates the other sprite last showed; they move to frame
// 0 at the next Draw or AddTo. The time left is carried over, so the first frame may be shorter
// than the rest.
AnimatedSprite::AnimatedSprite(const AnimatedSprite& other)
    : mQuad(other.mQuad), mMaterial(other.mMaterial), mTilt(other.mTilt),
      mFrameWidth(other.mFrameWidth), mFrameHeight(other.mFrameHeight), mCurrentFrame(0),
      mFrameCount(other.mFrameCount), mColumns(other.mColumns), mRows(other.mRows),
      mFrameTime(other.mFrameTime), mTimeLeft(other.mTimeLeft) {}

AnimatedSprite& AnimatedSprite::operator=(const AnimatedSprite& other) {
    // Without this test, assigning a sprite to itself would rewind it to frame 0.
    if (this != &other) {
        mQuad = other.mQuad;
        mMaterial = other.mMaterial;
        mTilt = other.mTilt;
        mFrameWidth = other.mFrameWidth;
        mFrameHeight = other.mFrameHeight;
        mCurrentFrame = 0;
        mFrameCount = other.mFrameCount;
        mColumns = other.mColumns;
        mRows = other.mRows;
        mFrameTime = other.mFrameTime;
        mTimeLeft = other.mTimeLeft;
    }
    return *this;
}

AnimatedSprite::~AnimatedSprite() = default;

bool AnimatedSprite::Load(const String& name, float width, float height, bool readList,
                          std::int32_t, std::uint8_t tilt) {
    // Assigned before the test, so a failed load also drops the material of an earlier one, while
    // size, tilt and frame grid keep their values.
    mMaterial = LoadSpriteMaterial(name, readList);
    if (!mMaterial)
        return false;
    SetSize(width, height);
    mTilt = tilt;
    return true;
}

bool AnimatedSprite::Load(const String& name, const Vector3& size, bool readList,
                          std::int32_t unused, std::uint8_t tilt) {
    return Load(name, size.x, size.y, readList, unused, tilt);
}

void AnimatedSprite::SetSize(float width, float height) {
    const float halfWidth = kHalfExtentPerUnit * width;
    const float halfHeight = kHalfExtentPerUnit * height;
    mQuad.SetCorners(-halfWidth, halfWidth, -halfHeight, halfHeight);
}

void AnimatedSprite::SetSize(const Vector3& size) {
    SetSize(size.x, size.y);
}

// A 4 x 2 grid over 1.6 seconds gives 8 frames of 0.2 seconds, each 0.25 wide and 0.5 high in
// texture units. The timer restarts with a full frame.
void AnimatedSprite::SetFrameGrid(float totalSeconds, std::int32_t columns, std::int32_t rows) {
    mColumns = GridSide(columns, "columns");
    mRows = GridSide(rows, "rows");
    mFrameCount = mColumns * mRows;
    mFrameTime = mTimeLeft = totalSeconds / static_cast<float>(mFrameCount);
    mFrameWidth = 1.0f / static_cast<float>(mColumns);
    mFrameHeight = 1.0f / static_cast<float>(mRows);
    // The current frame survives a change of grid, wrapped in case the new one has fewer cells.
    mCurrentFrame = WrapFrame(mCurrentFrame, mFrameCount);
}

void AnimatedSprite::Update(float elapsedSeconds) {
    mTimeLeft -= elapsedSeconds;
    if (mTimeLeft <= 0.0f) {
        mTimeLeft = mFrameTime;
        mCurrentFrame = (mCurrentFrame + 1) % mFrameCount;
    }
}

// A frame asked for here stays current, so Update goes on counting from it.
bool AnimatedSprite::TakeFrame(std::int32_t frame) {
    if (!mMaterial)
        return false;
    if (frame != -1)
        mCurrentFrame = WrapFrame(frame, mFrameCount);
    ShowFrame(mCurrentFrame);
    return true;
}

void AnimatedSprite::Draw(const Vector3& viewDirection, const Vector3& position,
                          std::int32_t frame) {
    // Exactly 1 turns tilting on; other nonzero values of mTilt draw upright.
    if (TakeFrame(frame))
        mQuad.DrawFacing(mMaterial, viewDirection, position, mTilt == 1);
}

void AnimatedSprite::AddTo(SpriteBatch& batch, const Vector3& viewDirection,
                           const Vector3& position, std::int32_t frame) {
    if (TakeFrame(frame))
        batch.Add(mMaterial, mQuad, FacingTransform(viewDirection, position, mTilt == 1));
}

// Frame 0 is the top-left cell; rows run downward.
void AnimatedSprite::ShowFrame(std::int32_t frame) {
    const std::int32_t column = frame % mColumns;
    const std::int32_t row = frame / mColumns;
    // Counted back from the far edge, so the last column and row end at exactly 1 whatever the
    // rounding of the cell size. In a 4 x 2 grid frame 6 is column 2, row 1: u runs from 0.5 to
    // 0.75 and v from 0.5 to 1.
    const float rightU = 1.0f - static_cast<float>(mColumns - column - 1) * mFrameWidth;
    const float bottomV = 1.0f - static_cast<float>(mRows - row - 1) * mFrameHeight;
    mQuad.SetTexCoords(rightU - mFrameWidth, rightU, bottomV - mFrameHeight, bottomV);
}
