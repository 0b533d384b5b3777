/*
 * Carries a Vector2 to and from streams as raw floats or text, passing a plain float array or
 * single components to the MathStream helpers.
 */
#include "common/math/Vector2.h"

#include "common/math/MathStream.h"

std::ostream& Vector2::WriteBinary(std::ostream& stream, const Vector2& v) {
    const float values[2] = {v.x, v.y};
    return WriteFloatsBinary(stream, values, 2);
}

std::istream& Vector2::ReadBinary(std::istream& stream, Vector2& v) {
    // Read into a local array, so a failed read leaves v untouched.
    float values[2];
    if (ReadFloatsBinary(stream, values, 2))
        v.Set(values[0], values[1]);
    return stream;
}

std::ostream& Vector2::WriteText(std::ostream& stream, const Vector2& v) {
    const float values[2] = {v.x, v.y};
    return WriteFloatTuple(stream, values, 2, ", ");
}

std::istream& Vector2::ReadText(std::istream& stream, Vector2& v) {
    ReadFloatText(stream, v.x);
    ReadFloatText(stream, v.y);
    return ExpectChar(stream, '>');
}
