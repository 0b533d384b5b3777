/*
 * Builds the marker classes and moves their own fields in and out of two kinds of record. From a
 * scenario file the base reads its part first and the class's fields follow; in the state records
 * the class's fields come first and the base's after them. Writer and reader share one path, so
 * the order of the fields is the same both ways.
 */
#include "world/KeyPoint.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioExtent.h"

#include <bit>
#include <cmath>
#include <istream>

namespace {

std::istream* FileOf(intptr_t arg1) {
    return reinterpret_cast<std::istream*>(arg1);
}

// Null for other messages as well as for a null argument, so one test in each handler covers both
// and the message still goes on to the base.
Buffer* BufferOf(int id, intptr_t arg1) {
    const bool record = id == MsgWriteNetworkState || id == MsgWriteState ||
                        id == MsgReadNetworkState || id == MsgReadState;
    return record ? reinterpret_cast<Buffer*>(arg1) : nullptr;
}

bool IsWrite(int id) {
    return id == MsgWriteNetworkState || id == MsgWriteState;
}

// Copies one value of a state record at the buffer's cursor, either way.
template <typename T>
void CopyField(Buffer& buffer, bool write, T& value) {
    if (write)
        buffer.Write(sizeof value, &value);
    else
        buffer.Read(sizeof value, &value);
}

} // namespace

KeyPoint::KeyPoint() {
    ObjectTypeBits |= type_bits::kKeyPoint;
}

// Each constructor adds its own bit to those its base has set, so a copied KeyRect answers to both
// kKeyPoint and kKeyRect.
KeyPoint::KeyPoint(const KeyPoint& other) : GameThing(other) {
    ObjectTypeBits |= type_bits::kKeyPoint;
}

ObserverPoint::ObserverPoint() {
    ObjectTypeBits |= type_bits::kObserverPoint;
}

ObserverPoint::ObserverPoint(const ObserverPoint& other)
    : KeyPoint(other), mViewHeading(other.mViewHeading) {
    ObjectTypeBits |= type_bits::kObserverPoint;
}

int ObserverPoint::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRead) {
        // The base must read first, since its part of the record lies ahead of the heading in the
        // stream. A null stream is turned away before the base sees it.
        if (!arg1 || !KeyPoint::HandleMessage(id, arg1, arg2))
            return 0;
        return ReadRecordF32(*FileOf(arg1), mViewHeading) ? 1 : 0;
    }
    if (Buffer* buffer = BufferOf(id, arg1))
        CopyField(*buffer, IsWrite(id), mViewHeading);
    return KeyPoint::HandleMessage(id, arg1, arg2);
}

SpawnPoint::SpawnPoint() {
    ObjectTypeBits |= type_bits::kSpawnPoint;
}

// mTaken is left out of the copy on purpose and keeps its initial 0.
SpawnPoint::SpawnPoint(const SpawnPoint& other) : KeyPoint(other) {
    ObjectTypeBits |= type_bits::kSpawnPoint;
}

int SpawnPoint::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // The scenario record has no field for mTaken; only the state records carry it, as one byte.
    if (id != MsgRead) {
        if (Buffer* buffer = BufferOf(id, arg1))
            CopyField(*buffer, IsWrite(id), mTaken);
    }
    return KeyPoint::HandleMessage(id, arg1, arg2);
}

KeyRect::KeyRect() {
    ObjectTypeBits |= type_bits::kKeyRect;
}

KeyRect::KeyRect(const KeyRect& other)
    : KeyPoint(other), mCornerX(other.mCornerX), mCornerY(other.mCornerY) {
    ObjectTypeBits |= type_bits::kKeyRect;
}

int KeyRect::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRead) {
        if (!arg1 || !KeyPoint::HandleMessage(id, arg1, arg2))
            return 0;
        if (!ReadRecordF32(*FileOf(arg1), mCornerX) || !ReadRecordF32(*FileOf(arg1), mCornerY))
            return 0;
        // Only a corner from the file is mirrored. The state records hold the value already
        // mirrored, so doing it there as well would flip it back and forth.
        mCornerY = MirrorScenarioY(mCornerY);
        return 1;
    }
    if (Buffer* buffer = BufferOf(id, arg1)) {
        CopyField(*buffer, IsWrite(id), mCornerX);
        CopyField(*buffer, IsWrite(id), mCornerY);
    }
    return KeyPoint::HandleMessage(id, arg1, arg2);
}

KeyRadius::KeyRadius() {
    ObjectTypeBits |= type_bits::kKeyRadius;
}

KeyRadius::KeyRadius(const KeyRadius& other) : KeyPoint(other), mRadius(other.mRadius) {
    ObjectTypeBits |= type_bits::kKeyRadius;
}

int KeyRadius::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRead) {
        if (!arg1 || !KeyPoint::HandleMessage(id, arg1, arg2))
            return 0;
        // The file gives a second point instead of a radius: with the position at (10, 20) and the
        // point at (13, 24) the radius is 5. A negative x means no point and gives radius 0.
        float x = 0.0f, y = 0.0f;
        if (!ReadRecordF32(*FileOf(arg1), x) || !ReadRecordF32(*FileOf(arg1), y))
            return 0;
        // Both points are still in file coordinates, so the distance is the true one.
        mRadius = x >= 0.0f ? std::hypot(x - s.mPosition.x, y - s.mPosition.y) : 0.0f;
        return 1;
    }
    if (Buffer* buffer = BufferOf(id, arg1))
        CopyField(*buffer, IsWrite(id), mRadius);
    return KeyPoint::HandleMessage(id, arg1, arg2);
}

KeyPath::KeyPath() {
    ObjectTypeBits |= type_bits::kKeyPath;
}

KeyPath::KeyPath(const KeyPath& other) : KeyPoint(other), mPathValue(other.mPathValue) {
    for (int i = 0; i < kPoints; ++i)
        mPathPoints[i] = other.mPathPoints[i];
    ObjectTypeBits |= type_bits::kKeyPath;
}

int KeyPath::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRead) {
        if (!arg1 || !KeyPoint::HandleMessage(id, arg1, arg2))
            return 0;
        // All five points are read, used or not, because the path value lies behind them. A short
        // read returns 0 but leaves the points read so far in place.
        for (Point& point : mPathPoints) {
            if (!ReadRecordF32(*FileOf(arg1), point.x) || !ReadRecordF32(*FileOf(arg1), point.y))
                return 0;
            point.y = MirrorScenarioY(point.y);
        }
        return ReadU32(*FileOf(arg1), mPathValue) ? 1 : 0;
    }
    if (Buffer* buffer = BufferOf(id, arg1)) {
        // The unused points are copied too, so the block has a fixed size: five pairs of floats
        // and the value, 44 bytes.
        for (Point& point : mPathPoints) {
            CopyField(*buffer, IsWrite(id), point.x);
            CopyField(*buffer, IsWrite(id), point.y);
        }
        CopyField(*buffer, IsWrite(id), mPathValue);
    }
    return KeyPoint::HandleMessage(id, arg1, arg2);
}

int KeyPath::GetPointCount() const {
    // Counting starts at 1 for the position. With x values 4, 7, -1 the result is 3; with no
    // negative x it is 6. The bound is tested before the index, so the loop stays within the
    // array.
    int count = 1;
    while (count <= kPoints && mPathPoints[count - 1].x >= 0.0f)
        ++count;
    return count;
}
