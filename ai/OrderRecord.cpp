/*
 * Keeps orders with signed number fields in a buffer that takes unsigned ones, as a 23-byte head
 * and 12 bytes for each point. Both functions must keep the same field order.
 */
#include "ai/OrderRecord.h"

#include "foundation/Buffer.h"
#include "world/BufferFields.h"

void SaveOrder(Buffer& buffer, const Order& order) {
    buffer.WriteU32(uint32_t(order.mKind));
    WriteField(buffer, order.mPoint);
    buffer.WriteU32(uint32_t(order.mTargetId));
    buffer.WriteU8(uint8_t(order.mFlag));
    buffer.WriteU16(uint16_t(order.mPoints.size()));
    for (const Vector3& p : order.mPoints)
        WriteField(buffer, p);
}

std::unique_ptr<Order> LoadOrder(Buffer& buffer) {
    if (!CheckRecordRoom(buffer, kOrderFixedRecordSize, "Order", 0))
        return nullptr;
    auto order = std::make_unique<Order>();
    // Unsigned locals take the raw values, and the casts below bring negatives back: a target of
    // -1 is written as 4294967295 and returns as -1.
    uint32_t kind = 0, target = 0;
    uint8_t flag = 0;
    uint16_t count = 0;
    buffer.ReadU32(kind);
    ReadField(buffer, order->mPoint);
    buffer.ReadU32(target);
    buffer.ReadU8(flag);
    buffer.ReadU16(count);
    order->mKind = int32_t(kind);
    order->mTargetId = int32_t(target);
    order->mFlag = flag;
    // The count is checked against the bytes that are left before anything is made of it.
    if (!CheckRecordRoom(buffer, std::size_t(count) * 12, "Order points", 0))
        return nullptr;
    order->mPoints.resize(count);
    for (Vector3& p : order->mPoints)
        ReadField(buffer, p);
    return order;
}
