#pragma once
// Something the renderer draws at a position, orientation and scale: the base of every
// mesh-based visual. Static models build their meshes once; dynamic models rewrite their lit
// vertices for lighting and skinning.

#include "common/math/Boundbox.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "foundation/Color.h"
#include "foundation/Filename.h"

#include <cstdint>
#include <iosfwd>

class Light;
class Material;
class ModelData;

// Chooses the faces a build takes, by the face's group; null takes every face.
using FaceFilter = bool (*)(ModelData* model, int32_t group);

class Model {
public:
    // Bits of Render's passes.
    static constexpr uint32_t kTranslucentPass = 1;
    static constexpr uint32_t kOpaquePass = 2;
    static constexpr uint32_t kAllPasses = 0xFFFFFFFFu;

    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    virtual ~Model() = default;

    virtual void ReleaseMeshes() {}
    virtual bool Build(ModelData* model, FaceFilter filter) = 0;
    virtual bool Render(uint32_t unused, uint32_t passes) = 0;
    virtual void DrawNormals(const Vector3&, const Quat&, uint32_t, uint32_t) {}
    // Bounds then name.
    virtual bool Read(std::istream& stream);
    virtual bool Write(std::ostream& stream) const;
    virtual void RefreshMeshes() {}
    virtual void FlipFaceWinding() {}
    virtual void ApplyLight(Light* light, bool store) = 0;
    virtual void ApplyLightNoStore(Light* light) = 0;
    virtual void ClearLighting() {}
    virtual void PropagateColors() {}
    virtual void SetMaterial(Material* material) = 0;

    // Scale, then the orientation, then the position; then Render.
    bool RenderAt(const Vector3& position, const Quat& orientation, const Vector3& scale,
                  uint32_t unused = 0, uint32_t passes = kAllPasses);

    Boundbox mBounds;
    Filename mName;
    uint8_t mTextured = 1; // copied into the renderer's bind-texture flag on every render
    uint8_t mBuilt = 0;
    uint32_t mDynamic = 0;
    ModelData* mModelData = nullptr; // a dynamic model's source; not owned
    uint8_t mTranslucent = 0;        // some material needs alpha blending
    uint8_t mColorKeyed = 0;         // some material's texture is colour-keyed
};
