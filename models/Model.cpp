/*
 * Saves and loads the bounds and name that models have in common, and draws a model at a placement
 * by setting the renderer's world matrix first.
 */
#include "models/Model.h"

#include "common/math/Matrix43.h"
#include "common/renderer/Renderer.h"

#include <istream>
#include <ostream>

bool Model::Read(std::istream& stream) {
    // The fields come back in the order in which Write puts them out.
    Boundbox::ReadBinary(stream, mBounds);
    String::ReadBinary(stream, mName);
    return true;
}

bool Model::Write(std::ostream& stream) const {
    Boundbox::WriteBinary(stream, mBounds);
    String::WriteBinary(stream, mName);
    return true;
}

bool Model::RenderAt(const Vector3& position, const Quat& orientation, const Vector3& scale,
                     uint32_t unused, uint32_t passes) {
    Matrix43 world;
    world.Scale(scale);
    world.Rotate(orientation);
    world.Translate(position);
    gRenderer.SetWorldMatrix43(world);
    return Render(unused, passes);
}
