/*
 * Holds the parts of the message layer that need no template: sorting ids into ranges, the log
 * lines for refused messages, the Reader's checked fields and the conversion between orders and
 * requests. The Reader functions bound every read by what remains in the buffer. An order travels
 * as one or more requests, and ToOrder turns each back into an order.
 */
#include "server/GameMessages.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/Order.h"
#include "server/ServerMessages.h"
#include "world/ObjectMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace gamemsg {

// Tests run upward, so each needs only its upper bound: 33 is a Request, 68 is World, and 128 or
// more belongs to no range.
Range RangeOf(uint8_t id) {
    if (id < 32)
        return Range::SetUp;
    if (id < 64)
        return Range::Request;
    if (id < 128)
        return Range::World;
    return Range::None;
}

// Unlisted messages pass, so a new object message whose arguments mean something on one machine
// only has to be added to the refused cases.
bool CarriesPlainNumbers(uint32_t objectMessage) {
    switch (objectMessage) {
    case MsgWriteNetworkState:
    case MsgReadNetworkState:
    case MsgTick:
    case kMsgSecondTick:
    case MsgSetId:
    case MsgRead:
    case MsgWriteState:
    case MsgReadState:
    case MsgDump:
    case MsgClientTick:
        return false;
    default:
        return true;
    }
}

// Looks at the first byte without moving the cursor; id is left untouched when there is none.
bool PeekId(const Buffer& message, uint8_t& id) {
    if (!message.GetData() || message.GetCapacity() < 1)
        return false;
    id = message.GetData()[0];
    return true;
}

void LogMalformed(uint8_t id, std::size_t length) {
    LogLine(("Game message " + std::to_string(id) + " of " + std::to_string(length) +
             " bytes is short or malformed; dropped")
                .c_str());
}

void LogOversize(uint8_t id, std::size_t size) {
    LogLine(("Game message " + std::to_string(id) + " would be " + std::to_string(size) +
             " bytes, over " + std::to_string(kMaxSize) + "; not sent")
                .c_str());
}

void LogUnbuildable(uint8_t id) {
    LogLine(("Game message " + std::to_string(id) + " has fields out of range; not sent").c_str());
}

void LogWrongId(uint8_t expected, uint8_t received) {
    LogLine(("Game message " + std::to_string(received) + " read as " + std::to_string(expected) +
             "; dropped")
                .c_str());
}

bool Reader::F32(float& value) {
    // Read into a local first, so a NaN or infinity never reaches the caller's value.
    float read = 0.0f;
    if (!mBuffer.ReadF32(read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool Reader::Text(std::string& text) {
    const uint8_t* start = mBuffer.GetCursor();
    const std::size_t room = mBuffer.GetRemaining();
    if (!start || mBuffer.HasFailed())
        return false;
    // The search stops at the end of the message, so an unterminated text fails instead of running
    // past the buffer.
    const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, room));
    if (!end)
        return false; // no NUL inside the message
    const std::size_t length = std::size_t(end - start);
    std::string read(length + 1, '\0');
    // The NUL is read too, which puts the cursor on the next field. For "ab", length is 2, 3 bytes
    // are read, and the string is then trimmed back to 2.
    if (!mBuffer.Read(uint16_t(length + 1), read.data()))
        return false;
    read.resize(length);
    text = std::move(read);
    return true;
}

bool Reader::Name(std::string& name) {
    if (!Text(name))
        return false;
    // An overlong name is shortened, not refused; the full text has been consumed, so later fields
    // still line up.
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    return true;
}

bool Reader::Rest(std::vector<uint8_t>& bytes) {
    bytes.resize(mBuffer.GetRemaining());
    return bytes.empty() || mBuffer.Read(uint16_t(bytes.size()), bytes.data());
}

bool Reader::Tail(std::vector<uint32_t>& items) {
    // Only sets the size; the values are still to be read. With 9 bytes left it makes 2 items,
    // with 20 it makes 3.
    items.resize(std::min<std::size_t>(mBuffer.GetRemaining() / 4, 3));
    return true;
}

std::unique_ptr<Order> OrderRequest::ToOrder() const {
    auto order = std::make_unique<Order>();
    order->mKind = int32_t(kind);
    order->mPoint = point;
    // Undoes the cast made when sending: a target of -1 travels as 4294967295 and becomes -1
    // again.
    order->mTargetId = int32_t(target);
    order->mFlag = flag;
    order->mPoints = points;
    return order;
}

std::vector<std::unique_ptr<Buffer>> BuildOrderMessages(uint8_t id, const Order& order,
                                                        const uint32_t* ids, int32_t count) {
    std::vector<std::unique_ptr<Buffer>> messages;
    if (order.mPoints.size() > kMaxOrderPoints) {
        LogLine(("Order of " + std::to_string(order.mPoints.size()) + " points, over " +
                 std::to_string(kMaxOrderPoints) + "; not sent")
                    .c_str());
        return messages;
    }
    OrderRequest request;
    request.id = id;
    request.kind = uint32_t(order.mKind);
    request.point = order.mPoint;
    request.target = uint32_t(order.mTargetId);
    request.flag = uint8_t(order.mFlag);
    request.points = order.mPoints;
    // Splits the units into batches, each carrying the complete order. Two and a half times
    // kMaxOrderIds gives three messages; null ids or a count of zero gives none.
    for (int32_t first = 0; ids && first < count; first += int32_t(kMaxOrderIds)) {
        const int32_t part = std::min<int32_t>(count - first, int32_t(kMaxOrderIds));
        request.ids.assign(ids + first, ids + first + part);
        // A batch that cannot be built is left out while the others are still returned.
        if (auto message = Build(request))
            messages.push_back(std::move(message));
    }
    return messages;
}

} // namespace gamemsg
