#pragma once
// One field of a state record in a Buffer: numbers as their bytes, vectors as three floats.
// The record writers and readers visit the same field list with these, so a layout is written
// down once.

#include "common/math/Vector3.h"
#include "foundation/Buffer.h"

#include <type_traits>

template <typename T>
void WriteField(Buffer& buffer, const T& value) {
    if constexpr (std::is_same_v<T, Vector3>)
        buffer.WriteF32(value.x), buffer.WriteF32(value.y), buffer.WriteF32(value.z);
    else
        buffer.Write(sizeof value, &value);
}

template <typename T>
void ReadField(Buffer& buffer, T& value) {
    if constexpr (std::is_same_v<T, Vector3>)
        buffer.ReadF32(value.x), buffer.ReadF32(value.y), buffer.ReadF32(value.z);
    else
        buffer.Read(sizeof value, &value);
}

// True when `size` bytes remain (the caller has seen the buffer holds data); otherwise logs which
// record of which object was cut short, fails the buffer so that no later read picks up misplaced
// fields, and answers false.
bool CheckRecordRoom(Buffer& buffer, std::size_t size, const char* record, int32_t id);
