/*
 * Carries a Vector3 to and from streams as raw floats or text, passing a plain float array or
 * single components to the MathStream helpers.
 */
#include "common/math/Vector3.h"

#include "common/math/MathStream.h"

std::ostream& Vector3::WriteBinary(std::ostream& stream, const Vector3& v) {
    const float values[3] = {v.x, v.y, v.z};
    return WriteFloatsBinary(stream, values, 3);
}

std::istream& Vector3::ReadBinary(std::istream& stream, Vector3& v) {
    // A local array takes the floats first, so v never ends up half replaced.
    float values[3];
    if (ReadFloatsBinary(stream, values, 3))
        v.Set(values[0], values[1], values[2]);
    return stream;
}

std::ostream& Vector3::WriteText(std::ostream& stream, const Vector3& v) {
    const float values[3] = {v.x, v.y, v.z};
    return WriteFloatTuple(stream, values, 3, ", ");
}

std::istream& Vector3::ReadText(std::istream& stream, Vector3& v) {
    ReadFloatText(stream, v.x);
    ReadFloatText(stream, v.y);
    ReadFloatText(stream, v.z);
    return ExpectChar(stream, '>');
}
