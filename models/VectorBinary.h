#pragma once
// Vectors and quaternions as little-endian f32 fields of the skeleton and motion files.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "models/BinaryStream.h"

namespace binary {

inline void PutValue(std::ostream& stream, const Vector3& v) {
    Put(stream, v.x);
    Put(stream, v.y);
    Put(stream, v.z);
}

inline void PutValue(std::ostream& stream, const Quat& q) {
    Put(stream, q.x);
    Put(stream, q.y);
    Put(stream, q.z);
    Put(stream, q.w);
}

inline bool GetValue(std::istream& stream, Vector3& v) {
    return Get(stream, v.x) && Get(stream, v.y) && Get(stream, v.z);
}

inline bool GetValue(std::istream& stream, Quat& q) {
    return Get(stream, q.x) && Get(stream, q.y) && Get(stream, q.z) && Get(stream, q.w);
}

} // namespace binary
