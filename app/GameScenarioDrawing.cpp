// The object passes of the 3D scene.

#include "app/GameScenario.h"

#include "common/renderer/Renderer.h"
#include "world/ObjectCellGrid.h"
#include "world/ObjectDatabase.h"

namespace {

// A state that DrawObjects changes but that is missing here would not be covered by its Pop.
constexpr uint32_t kObjectPassStates = kMaskZBufferWriteEnable | kMaskAlphaBlend |
                                       kMaskAlphaBlendSourceMode | kMaskAlphaBlendDestinationMode |
                                       kMaskColorKey | kMaskFog;

} // namespace

void GameScenario::DrawObjects(const Vector3& viewpoint, bool alphaTextures) {
    // The constructor gave the world's game a pointer to mEye, so it has to move before anything
    // is drawn.
    mEye.s.mPosition = viewpoint;
    RenderStates& states = gRenderer.mRenderStates;
    states.Push(kObjectPassStates);
    if (alphaTextures) {
        gRenderer.SetWorldMatrix43(Matrix43());
        // Shadows are blended by their source alpha and write no depth.
        states.SetZBufferWriteEnable(ZWriteOff);
        states.SetAlphaBlend(AlphaBlendOn);
        states.SetAlphaBlendSourceMode(SourceSrcAlpha);
        states.SetAlphaBlendDestinationMode(DestinationInvSrcAlpha);
        CellIterator start;
        mObjects.DrawShadows(start);
        // Pop comes only after the objects, which need depth writes and no blending, so these
        // states are set back by hand.
        states.SetZBufferWriteEnable(ZWriteOn);
        states.SetAlphaBlend(AlphaBlendOff);
        states.SetAlphaBlendSourceMode(SourceZero);
        states.SetAlphaBlendDestinationMode(DestinationZero);
    }
    mObjects.Draw();
    states.Pop();
}
