/*
 * Relights and recolours vertices that were built from model data. Build records which lit
 * vertices came from each position and each attribute record, indexed like the source arrays. The
 * lighting, clearing and brightness passes then write only the first vertex of each attribute
 * list, so PropagateColors or SyncSharedVertices has to run afterwards to bring the other copies
 * into line. Faces share attribute records, so a pass raises sStamp and marks each record it
 * handles, which stops a second face from handling it again.
 */
#include "models/DynamicModel.h"

#include "common/renderer/Light.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "models/ModelData.h"

#include <algorithm>
#include <memory>

uint32_t DynamicModel::sStamp = 1;

namespace {

// The shared bar that shows a normal: a unit box, its first half yellow and the rest red. Its
// meshes are rebuilt for every drawing, so that they never keep materials of a renderer that
// has been released since.
struct NormalBar {
    // The model keeps a pointer to this data, so the data is declared first and destroyed last.
    ModelData data;
    DynamicModel model;
    NormalBar() {
        CreateBoxModelData(1.0f, 1.0f, 1.0f, &data);
        const int count = data.mAttributes.GetCount();
        for (int a = 0; a < count; ++a)
            data.mAttributes.GetData()[a].color =
                a < count / 2 ? Color(255, 255, 0, 255) : Color(255, 0, 0, 255);
    }
};

} // namespace

DynamicModel::DynamicModel() {
    mDynamic = 1;
}

DynamicModel::~DynamicModel() {
    DynamicModel::ReleaseMeshes();
}

void DynamicModel::ReleaseMeshes() {
    StaticModel::ReleaseMeshes();
    // The lists hold pointers to the lit vertices of the released meshes, so they must go at the
    // same time.
    mVertexCopies.clear();
    mAttributeCopies.clear();
}

bool DynamicModel::Build(ModelData* model, FaceFilter filter) {
    ReleaseMeshes();
    // Set even when null: a null build leaves an empty model on which the methods that test
    // mModelData do nothing.
    mModelData = model;
    if (!model)
        return false;
    // One list for each source position or record, so the source index also finds its copies.
    VertexCopyMap::Builder vertexCopies(size_t(model->mPositions.GetCount()));
    VertexCopyMap::Builder attributeCopies(size_t(model->mAttributes.GetCount()));
    const bool built = BuildWithCopies(model, filter, &vertexCopies, &attributeCopies);
    mVertexCopies = vertexCopies.Finish();
    mAttributeCopies = attributeCopies.Finish();
    return built;
}

void DynamicModel::LightVertices(Light* light, bool store, uint32_t flag) {
    // Raising the stamp makes all records count as unvisited without a loop to reset them.
    ++sStamp;
    if (!mModelData || !light)
        return;
    ModelData& data = *mModelData;
    VertexAttributes* attributes = data.mAttributes.GetData();
    const Vector3* positions = data.mPositions.GetData();
    // The walk goes by faces because the material comes from the face and the position from its
    // corner. A record shared by several faces is lit once, with the values of the first face that
    // reaches it.
    for (int f = 0; f < data.mFaces.GetCount(); ++f) {
        const Face& face = data.mFaces.GetData()[f];
        Material* material = face.GetMaterial();
        Color surface(128, 128, 128, 255);
        if (material) {
            uint32_t argb = 0;
            material->GetDiffuseARGB(argb);
            surface = Color::FromWord(argb);
        }
        for (int c = 0; c < 3; ++c) {
            const int a = face.attribute[c];
            // A record may have no lit vertices, for example when the filter left out its faces.
            if (a < 0 || size_t(a) >= mAttributeCopies.size() ||
                mAttributeCopies[size_t(a)].empty())
                continue;
            VertexAttributes& record = attributes[a];
            if (record.stamp == sStamp)
                continue;
            record.stamp = sStamp;
            Direct3DLitVertex* first = mAttributeCopies[size_t(a)][0];
            // The vertex's present colour goes into the shading, so a second light starts from
            // what the first one left.
            Color color = first->GetColor();
            if (material && material->mIlluminate > 0.0f) {
                // A self-lit material ignores the light and its own diffuse colour: 0.5 gives 127
                // in all three channels, and 1 or more gives 255.
                const int grey = std::clamp(int(material->mIlluminate * 255.0f), 0, 255);
                color = Color(grey, grey, grey, color.GetAlpha());
            } else {
                light->Shade(positions[face.vertex[c]], record.normal, color, surface,
                             uint8_t(flag));
            }
            first->SetColor(color);
            if (store)
                record.color = color;
        }
    }
}

void DynamicModel::ClearLighting() {
    ++sStamp;
    if (!mModelData)
        return;
    VertexAttributes* attributes = mModelData->mAttributes.GetData();
    for (size_t a = 0; a < mAttributeCopies.size(); ++a) {
        if (mAttributeCopies[a].empty() || attributes[a].stamp == sStamp)
            continue;
        attributes[a].stamp = sStamp;
        Direct3DLitVertex* first = mAttributeCopies[a][0];
        Color black(0, 0, 0, 255);
        // Only red, green and blue are cleared; the vertex keeps its alpha for the passes that
        // follow.
        black.SetAlpha(first->GetColor().GetAlpha());
        first->SetColor(black);
    }
}

void DynamicModel::PropagateColors() {
    // Starting at 1 also covers empty lists, since copies[0] is then never read.
    for (const auto& copies : mAttributeCopies)
        for (size_t k = 1; k < copies.size(); ++k)
            copies[k]->color = copies[0]->color;
}

void DynamicModel::ApplyBrightness() {
    if (gRenderer.mGamma == 1.0f || !mModelData)
        return;
    VertexAttributes* attributes = mModelData->mAttributes.GetData();
    const uint8_t* table = gRenderer.mGammaRamp;
    for (size_t a = 0; a < mAttributeCopies.size(); ++a) {
        if (mAttributeCopies[a].empty())
            continue;
        Direct3DLitVertex* first = mAttributeCopies[a][0];
        // The input is the vertex's current colour and the result goes back to the same place, so
        // a second call without relighting would map the colour twice.
        const Color old = first->GetColor();
        const Color bright(table[old.GetRed()], table[old.GetGreen()], table[old.GetBlue()],
                           old.GetAlpha());
        first->SetColor(bright);
        attributes[a].color = bright;
    }
}

void DynamicModel::SetMaterial(Material* material) {
    StaticModel::SetMaterial(material);
    if (!mModelData)
        return;
    for (int f = 0; f < mModelData->mFaces.GetCount(); ++f)
        mModelData->mFaces.GetData()[f].SetMaterial(material);
}

void DynamicModel::SetColor(Color color) {
    // A face without a material takes its solid colour from the record of its first corner, so the
    // records change too.
    if (mModelData)
        for (int a = 0; a < mModelData->mAttributes.GetCount(); ++a)
            mModelData->mAttributes.GetData()[a].color = color;
    StaticModel::SetColor(color);
}

void DynamicModel::SyncSharedVertices() {
    for (const auto& copies : mAttributeCopies)
        for (size_t k = 1; k < copies.size(); ++k) {
            copies[k]->tu = copies[0]->tu;
            copies[k]->tv = copies[0]->tv;
            copies[k]->color = copies[0]->color;
        }
    // Positions need their own lists because one position can be used with several attribute
    // records, whose vertices never meet in one attribute list.
    for (const auto& copies : mVertexCopies)
        for (size_t k = 1; k < copies.size(); ++k)
            copies[k]->SetPosition(copies[0]->x, copies[0]->y, copies[0]->z);
}

void DynamicModel::DrawNormals(const Vector3& offset, const Quat& orientation, uint32_t,
                               uint32_t b) {
    static std::unique_ptr<NormalBar> bar;
    if (!bar)
        bar = std::make_unique<NormalBar>();
    bar->model.Build(&bar->data, nullptr);
    ++sStamp;
    if (!mModelData)
        return;
    ModelData& data = *mModelData;
    for (int f = 0; f < data.mFaces.GetCount(); ++f) {
        const Face& face = data.mFaces.GetData()[f];
        for (int c = 0; c < 3; ++c) {
            VertexAttributes& record = data.mAttributes[face.attribute[c]];
            // One bar for each attribute record, placed at the first corner found to use it.
            if (record.stamp == sStamp)
                continue;
            record.stamp = sStamp;
            // The unit box is centred on its origin and drawn 30 long, so moving it 15 along the
            // normal puts one end on the vertex and the other 30 away.
            const Vector3 at = data.mPositions[face.vertex[c]] + offset + 15.0f * record.normal;
            const Quat turn =
                orientation * RotationBetween(Vector3(0.0f, 0.0f, 1.0f), record.normal);
            bar->model.RenderAt(at, turn, Vector3(2.0f, 2.0f, 30.0f), b, kAllPasses);
        }
    }
}
