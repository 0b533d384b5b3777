/*
 * Builds and draws a small landscape that shows the sprite, fountain, decal and line classes
 * together. The constructor publishes the height function, Load reads the textures and then
 * prepares the ground, fountains and lines, and after that Update and Draw run once a frame.
 * Objects get their height from GroundHeight through OnGround, so they follow the hills. Facing
 * sprites turn to the viewer position given at construction, not to the current camera.
 */
#include "EffectsScene.h"

#include "common/math/Matrix44.h"
#include "common/renderer/Light.h"
#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "platform/graphics/Device3D.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 640 / 16 gives 40 strips with 41 corners along each; the size should stay a multiple of the
// step, as the division is cut to a whole number.
constexpr float kGroundSize = 640.0f;
constexpr float kGroundStep = 16.0f;

// Only x and y are used; the height comes from OnGround. The first banner gets the octagon, the
// second the halo and the third the tracer.
const Vector3 kBanners[3] = {
    {150.0f, 190.0f, 0.0f}, {240.0f, 200.0f, 0.0f}, {560.0f, 210.0f, 0.0f}};

// Takes the height difference across two units in each direction. The slopes are dx / 2 and dy /
// 2, and the normal (-dx / 2, -dy / 2, 1) is doubled to avoid the division. Its z is always
// positive, so there is never a zero vector to normalize.
Vector3 GroundNormal(float x, float y) {
    const float e = 1.0f;
    const float dx = EffectsScene::GroundHeight(x + e, y) - EffectsScene::GroundHeight(x - e, y);
    const float dy = EffectsScene::GroundHeight(x, y + e) - EffectsScene::GroundHeight(x, y - e);
    return Normalized(Vector3(-dx, -dy, 2.0f * e));
}

} // namespace

// The address of a member is handed out here, so the scene must not be moved or copied while it is
// registered. Only one scene should live at a time, since destroying any scene clears the query.
EffectsScene::EffectsScene(const Vector3& viewer)
    : mViewer(viewer), mTerrain(&EffectsScene::GroundHeight, 0.0f) {
    SetTerrainHeightQuery(&mTerrain);
}

// Withdraws the pointer before mTerrain is destroyed.
EffectsScene::~EffectsScene() {
    SetTerrainHeightQuery(nullptr);
}

// Rolling hills, all above the floor level.
float EffectsScene::GroundHeight(float x, float y) {
    // The waves add at most 18 + 9 to either side of 30, so heights stay between 3 and 57.
    return 30.0f + 18.0f * std::sin(x / 70.0f) * std::cos(y / 95.0f) +
           9.0f * std::sin((x + 2.0f * y) / 55.0f);
}

Vector3 EffectsScene::OnGround(float x, float y, float above) const {
    return Vector3(x, y, GroundHeight(x, y) + above);
}

// A decal reads no texture list of its own: its owner reads the one that keys its texture.
bool EffectsScene::ReadListAndSetDecalMaterial(const String& name) {
    gRenderer.mMaterialManager->ReadTextureList(TextureListNameFor(name));
    return mDecal.SetMaterial(name);
}

bool EffectsScene::Load(const std::string& folder) {
    const auto path = [&](const char* file) { return String((folder + "\\" + file).c_str()); };
    // The chain stops at the first texture that fails, and Load then returns before any ground,
    // fountain or line is built.
    bool loaded = mSpark.Load(path("spark_anim.bmp"), 0.18f, 0.18f, true) &&
                  mSmoke.Load(path("smoke_anim.bmp"), 0.35f, 0.35f, true) &&
                  mRing.Load(path("ring.bmp"), 0.9f, 0.9f, true, 0, 1) &&
                  mPuff.Load(path("smoke_anim.bmp"), 1.2f, 1.2f, false) &&
                  mBanner.Load(path("banner.bmp"), 24.0f, 48.0f, true) &&
                  mScorch.Load(path("scorch.bmp"), 18.0f, 18.0f, true) &&
                  mShadow.Load(path("scorch.bmp"), 14.0f, 14.0f, false) &&
                  ReadListAndSetDecalMaterial(path("target.bmp"));
    if (!loaded)
        return false;
    // The columns and rows must match the grids that WriteEffectTextures draws: 4 x 2 for the
    // spark, 3 x 3 for the smoke. mSmoke and mPuff show the same bitmap but are separate sprites
    // with their own timing.
    mSpark.SetFrameGrid(0.8f, 4, 2);
    mSmoke.SetFrameGrid(2.0f, 3, 3);
    mPuff.SetFrameGrid(1.8f, 3, 3);
    mDecal.Build(Vector3(420.0f, 100.0f, 0.0f), Vector3(530.0f, 180.0f, 0.0f));
    mDecal.UpdateQuadrants();
    BuildGround();
    SetUpFountains();
    BuildLines();
    return true;
}

void EffectsScene::BuildGround() {
    // The ground is lit once, per vertex, by a low sun and a blue-grey sky.
    DirectionalLight sun(Vector3(-0.6f, 0.5f, -0.55f), 255, 235, 200);
    AmbientLight sky(Color(70, 80, 105, 255));
    const int corners = static_cast<int>(kGroundSize / kGroundStep) + 1;
    mGroundColumns = corners;
    mGroundStrips = corners - 1;
    // 40 strips of 41 corners, two vertices each, make 3280. Rows inside the ground are stored
    // twice, because each strip holds both of its edges.
    mGround.resize(static_cast<std::size_t>(mGroundStrips) * corners * 2);
    std::size_t at = 0;
    for (int row = 0; row < mGroundStrips; ++row) {
        for (int column = 0; column < corners; ++column) {
            // Alternating between the strip's two edges gives the zigzag order a triangle strip
            // needs.
            for (int side = 0; side < 2; ++side) {
                const float x = column * kGroundStep, y = (row + side) * kGroundStep;
                const Vector3 point = OnGround(x, y, 0.0f);
                const Vector3 normal = GroundNormal(x, y);
                // 0 up to height 20 and 1 from height 50, so hilltops turn from green to
                // yellowish. Height 35 gives 0.5 and the colour 115, 135, 55.
                const float dry = std::fmin(1.0f, std::fmax(0.0f, (point.z - 20.0f) / 30.0f));
                const Color grass(int(70 + 90 * dry), int(150 - 30 * dry), int(60 - 10 * dry), 255);
                // Both lights work in turn on this one colour, which starts black.
                Color lit(0, 0, 0, 255);
                sun.Illuminate(point, normal, lit, grass, 1);
                sky.Illuminate(point, normal, lit, grass, 1);
                Direct3DLitVertex& vertex = mGround[at++];
                vertex.SetPosition(point.x, point.y, point.z);
                vertex.SetColor(lit);
            }
        }
    }
}

// Needs the sprites loaded, because the fountains are given pointers to these members. The sprites
// are declared before the fountains in the class and so are destroyed after them.
void EffectsScene::SetUpFountains() {
    const Matrix43 identity;
    mSphere.mSprite = &mSpark;
    mSphere.Setup(1, 400, 60, identity, OnGround(70.0f, 330.0f, 70.0f), 12.0f);
    mSphere.SetSpeed(45.0f, 15.0f);
    mSphere.SetLifetime(1.2f);
    mSphere.mAcceleration = Vector3(0.0f, 0.0f, -3000.0f);

    mRadial.mSprite = &mSpark;
    // Here the matrix carries the place in the world and the point after it is zero; the other
    // fountains pass an identity matrix and world positions.
    mRadial.SetupRadial(1, 300, 60, Matrix43(OnGround(180.0f, 330.0f, 30.0f)), ZeroVector, 22.0f,
                        UnitZ, Vector3(0.0f, 0.0f, 70.0f));
    mRadial.SetSpeed(35.0f, 5.0f);
    mRadial.SetLifetime(1.0f);

    mCone.mSprite = &mSpark;
    mCone.Setup(1, 500, 80, identity, OnGround(290.0f, 330.0f, 2.0f), UnitZ, 18.0f);
    mCone.SetSpeed(170.0f, 30.0f);
    mCone.SetLifetime(1.6f);
    mCone.mAcceleration = Vector3(0.0f, 0.0f, -9000.0f);

    mColumn.mSprite = &mSmoke;
    mColumn.Setup(1, 200, 20, identity, OnGround(400.0f, 330.0f, 25.0f),
                  OnGround(400.0f, 330.0f, 35.0f), 6.0f, 15.0f);
    mColumn.SetSpeed(30.0f, 10.0f);
    mColumn.SetLifetime(2.0f);
    mColumn.mAcceleration = Vector3(0.0f, 0.0f, 900.0f);

    // Each height is measured from the ground below that point, so the arch also bends with the
    // hills.
    const Vector3 arch[5] = {OnGround(470.0f, 290.0f, 4.0f), OnGround(495.0f, 310.0f, 60.0f),
                             OnGround(535.0f, 335.0f, 95.0f), OnGround(575.0f, 360.0f, 60.0f),
                             OnGround(600.0f, 380.0f, 4.0f)};
    mStream.mSprite = &mSpark;
    mStream.Setup(1, 300, 40, identity, 5, arch, 120.0f);
    mStream.SetLifetime(4.0f);

    mHalo.mSprite = &mSpark;
    mHalo.Setup(1, 120, 40, identity, OnGround(kBanners[1].x, kBanners[1].y, 28.0f), mViewer,
                30.0f);
    mHalo.SetLifetime(0.6f);

    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // pointers to different classes. EmitAll comes after each fountain has its sprite, shape and
    // lifetime.
    for (ParticleFountain* fountain :
         {static_cast<ParticleFountain*>(&mSphere), static_cast<ParticleFountain*>(&mRadial),
          static_cast<ParticleFountain*>(&mCone), static_cast<ParticleFountain*>(&mColumn),
          static_cast<ParticleFountain*>(&mStream), static_cast<ParticleFountain*>(&mHalo)})
        fountain->EmitAll();
    // mHalo is left out because its Setup already received mViewer.
    for (auto* viewed : {&mSphere.mViewerPosition, &mRadial.mViewerPosition, &mCone.mViewerPosition,
                         &mColumn.mViewerPosition, &mStream.mViewerPosition})
        *viewed = mViewer;
}

void EffectsScene::BuildLines() {
    // A tracer from the last banner's top to the cone fountain.
    mTracer.Allocate(2);
    const Vector3 muzzle = OnGround(kBanners[2].x, kBanners[2].y, 46.0f);
    // Repeats the x and y of the cone fountain in SetUpFountains; move both together.
    const Vector3 hit = OnGround(290.0f, 330.0f, 40.0f);
    mTracer[0].SetPosition(muzzle.x, muzzle.y, muzzle.z);
    mTracer[0].SetColor(Color(255, 40, 0, 0));
    mTracer[1].SetPosition(hit.x, hit.y, hit.z);
    mTracer[1].SetColor(Color(255, 255, 0, 0));

    // An octagon marker on the ground round the first banner, one segment a side.
    mOctagon.Allocate(16);
    // Each side stores both of its ends, so 8 sides fill the 16 vertices and shared corners appear
    // twice. Side 7 ends at 8 * 45 = 360 degrees, which closes the figure.
    for (int side = 0; side < 8; ++side) {
        for (int end = 0; end < 2; ++end) {
            const float angle = (side + end) * kPi / 4.0f;
            // Each corner is set 1.5 above the ground at its own place, so the marker follows the
            // slope.
            const Vector3 at = OnGround(kBanners[0].x + 26.0f * std::cos(angle),
                                        kBanners[0].y + 26.0f * std::sin(angle), 1.5f);
            mOctagon[side * 2 + end].SetPosition(at.x, at.y, at.z);
            mOctagon[side * 2 + end].SetColor(Color(40, 255, 120, 0));
        }
    }
}

void EffectsScene::Update(float elapsedSeconds) {
    mTime += elapsedSeconds;
    // The only sprite advanced directly; mSpark and mSmoke are shown through the fountains, and
    // mRing has no frame grid.
    mPuff.Update(elapsedSeconds);
    mSphere.Update(elapsedSeconds);
    mRadial.Update(elapsedSeconds);
    mCone.Update(elapsedSeconds);
    mColumn.Update(elapsedSeconds);
    mStream.Update(elapsedSeconds);
    mHalo.Update(elapsedSeconds);
}

void EffectsScene::DrawGround() {
    gRenderer.SetMaterial(gRenderer.GetColorMaterial(255, 255, 255));
    // Strip n starts at vertex n * 82, matching the order BuildGround fills. Before that has run
    // the count is zero and nothing is drawn.
    for (int strip = 0; strip < mGroundStrips; ++strip)
        gRenderer.mDevice->DrawPrimitive(
            platform::D3DPT_TRIANGLESTRIP, platform::D3DVT_LVERTEX,
            &mGround[static_cast<std::size_t>(strip) * mGroundColumns * 2],
            static_cast<std::uint32_t>(mGroundColumns * 2), 0);
}

void EffectsScene::Draw() {
    if (!gRenderer.mDevice)
        return;
    // Everything on the ground is given in world coordinates.
    gRenderer.SetWorldMatrix(Matrix44());
    DrawGround();

    RenderStates& states = gRenderer.mRenderStates;
    // The textures drawn from here use black as transparent; without the key their cells would
    // show as black squares.
    states.SetColorKey(ColorKeyOn);
    mDecal.Draw();
    mScorch.Draw(OnGround(330.0f, 180.0f, 0.0f), Quat(UnitZ, 0.4f), 1.0f, 1.0f);
    mScorch.Draw(OnGround(95.0f, 120.0f, 0.0f), Quat(UnitZ, 1.3f), 1.6f, 1.1f);
    mScorch.Draw(OnGround(370.0f, 250.0f, 0.0f), Quat(UnitZ, 2.2f), 0.8f, 0.8f);
    // All shadows are drawn before the first banner, so no shadow is painted after a banner it
    // might overlap.
    for (const Vector3& banner : kBanners)
        mShadow.Draw(OnGround(banner.x + 6.0f, banner.y + 4.0f, 0.0f), Quat(), 1.0f);
    for (const Vector3& banner : kBanners) {
        const Vector3 base = OnGround(banner.x, banner.y, 0.0f);
        // The first argument points from the banner's foot to the viewer, the direction it should
        // face.
        mBanner.Draw(mViewer - base, base);
    }

    // The lines take their colours from their vertices and have no black background to remove.
    states.SetColorKey(ColorKeyOff);
    gRenderer.SetMaterial(gRenderer.GetColorMaterial(255, 255, 255));
    mTracer.Draw();
    mOctagon.Draw();

    states.SetColorKey(ColorKeyOn);
    const Vector3 rings[3] = {OnGround(120.0f, 250.0f, 45.0f), OnGround(330.0f, 240.0f, 70.0f),
                              OnGround(470.0f, 200.0f, 40.0f)};
    for (int i = 0; i < 3; ++i) {
        // The middle ring is seen from above its plane: with tilt it leans toward the viewer.
        mRing.Draw(mViewer - rings[i], rings[i]);
    }
    const Vector3 puff = OnGround(255.0f, 120.0f, 30.0f);
    mPuff.Draw(mViewer - puff, puff);

    mSphere.Draw();
    mRadial.Draw();
    mCone.Draw();
    mColumn.Draw();
    mStream.Draw();
    mHalo.Draw();
    // Left off on return, because the next frame's DrawGround does not set the key itself.
    states.SetColorKey(ColorKeyOff);
}
