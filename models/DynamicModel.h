#pragma once
// A static model whose lit vertices change after the build: lighting per vertex, colours set by
// their owners, positions moved by skinning. It keeps its source ModelData and, for every
// position and every attribute record, the lit vertices made from it. Lighting works on the
// first copy of each attribute and then spreads the result to the others.

#include "models/StaticModel.h"

class DynamicModel : public StaticModel {
public:
    DynamicModel();
    ~DynamicModel() override;

    void ReleaseMeshes() override;
    bool Build(ModelData* model, FaceFilter filter) override;
    void DrawNormals(const Vector3& offset, const Quat& orientation, uint32_t a,
                     uint32_t b) override;
    bool Read(std::istream&) override { return true; }
    bool Write(std::ostream&) const override { return true; }
    void ApplyLight(Light* light, bool store) override { LightVertices(light, store, 1); }
    void ApplyLightNoStore(Light* light) override { LightVertices(light, false, 0); }
    void ClearLighting() override;
    void PropagateColors() override;
    void SetMaterial(Material* material) override;
    void SetColor(Color color) override;

    // Maps every colour through the renderer's brightness table; nothing at brightness 1.
    virtual void ApplyBrightness();
    virtual void LightVertices(Light* light, bool store, uint32_t flag);
    // Later copies take the first copy's texture coordinates and colour, then its position.
    void SyncSharedVertices();

    const VertexCopyMap& VertexCopies() const { return mVertexCopies; }
    const VertexCopyMap& AttributeCopies() const { return mAttributeCopies; }

    // The program-wide visit stamp; each lighting pass, clear and normals drawing moves it on.
    static uint32_t sStamp;

private:
    VertexCopyMap mVertexCopies;
    VertexCopyMap mAttributeCopies;
};
