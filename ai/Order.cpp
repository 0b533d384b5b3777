/*
 * Writes an order as a 23-byte head followed by its way points at 12 bytes each, and reads it back
 * field by field in the same order, so the two functions must change together.
 */
#include "ai/Order.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"

void Order::Save(Buffer& buffer) const {
    buffer.WriteU32(kind);
    WriteField(buffer, point);
    buffer.WriteU32(target);
    buffer.WriteU8(flag);
    buffer.WriteU16(uint16_t(points.size()));
    for (const Vector3& p : points)
        WriteField(buffer, p);
}

std::unique_ptr<Order> Order::Load(Buffer& buffer) {
    if (!CheckRecordRoom(buffer, kFixedRecordSize, "Order", 0))
        return nullptr;
    auto order = std::make_unique<Order>();
    buffer.ReadU32(order->kind);
    ReadField(buffer, order->point);
    buffer.ReadU32(order->target);
    buffer.ReadU8(order->flag);
    uint16_t count = 0;
    buffer.ReadU16(count);
    // The count is checked against the bytes that are left before anything is made of it.
    if (!CheckRecordRoom(buffer, std::size_t(count) * 12, "Order points", 0))
        return nullptr;
    // A count of 3 has its 36 bytes by now, so the loop can fill the points in place.
    order->points.resize(count);
    for (Vector3& p : order->points)
        ReadField(buffer, p);
    return order;
}
