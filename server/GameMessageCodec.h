/*
 * Lets a single Visit function per message type serve for measuring, writing and reading, so the
 * three cannot disagree about field order. Build runs the Sizer, allocates exactly that many bytes
 * plus the id, then runs the Writer over the same message. Read takes the id and runs the Reader,
 * which checks each field as it arrives. A visitor method that returns false stops the whole
 * message, and the caller gets null or false after a log line.
 */
#pragma once
// The three visitors behind gamemsg::Build and gamemsg::Read: one counts a message's bytes, one
// writes them, one reads them back within the received length. Included by GameMessages.h.

#include "foundation/Buffer.h"

#include <cstring>
#include <type_traits>

namespace gamemsg {

void LogMalformed(uint8_t id, std::size_t length);
void LogOversize(uint8_t id, std::size_t size);
void LogUnbuildable(uint8_t id);
void LogWrongId(uint8_t expected, uint8_t received);

// Visits each item of a list: ids and points as fields, records through their own Visit.
template <class Self>
class ListVisitor {
public:
    template <class Items>
    bool Each(Items& items) {
        // Stops at the first item that fails, so a list is accepted whole or the message is
        // refused.
        for (auto& item : items)
            if (!Field(item))
                return false;
        return true;
    }

private:
    template <class T>
    bool Field(T& item) {
        // The derived visitor is known at compile time, so items reach its own U32 or Position
        // without virtual calls.
        Self& self = static_cast<Self&>(*this);
        using Plain = std::remove_const_t<T>;
        // Build visits const messages and Read mutable ones; stripping const lets both match the
        // same branch.
        if constexpr (std::is_same_v<Plain, uint32_t>)
            return self.U32(item);
        else if constexpr (std::is_same_v<Plain, Vector3>)
            return self.Position(item);
        else
            return Plain::Visit(self, item);
    }
};

// Counts the bytes; fails where a writer would have to cut a list.
class Sizer : public ListVisitor<Sizer> {
public:
    // Excludes the leading id byte, which Build adds itself.
    std::size_t mSize = 0;

    bool U8(const uint8_t&) { return Add(1); }
    bool U16(const uint16_t&) { return Add(2); }
    bool I16(const int16_t&) { return Add(2); }
    bool U32(const uint32_t&) { return Add(4); }
    bool I32(const int32_t&) { return Add(4); }
    bool F32(const float&) { return Add(4); }
    template <class T>
    bool Player(const T& player) {
        // The range is checked while counting, so a bad player number fails before a buffer exists
        // and the Writer need not test it again.
        return player < T(kPlayerCount) && Add(sizeof(T));
    }
    // Counts up to the first NUL plus the terminator: "abc" takes 4 bytes.
    bool Text(const std::string& text) { return Add(std::strlen(text.c_str()) + 1); }
    bool Name(const std::string& name) {
        // Must cut at the same length as Writer::Name, or the measured size and the written bytes
        // would differ.
        return Add(std::min(std::strlen(name.c_str()), kMaxNameLength) + 1);
    }
    bool Position(const Vector3&) { return Add(12); }
    bool Rest(const std::vector<uint8_t>& bytes) { return Add(bytes.size()); }
    template <class T>
    bool Raw(const T&) {
        return Add(sizeof(T));
    }
    template <class T>
    bool Resize(const std::vector<T>& items, std::size_t count, std::size_t limit) {
        // The count field has to match the list it describes, and a list over its limit fails here
        // rather than being cut.
        return items.size() == count && count <= limit;
    }
    template <class T>
    bool Tail(const std::vector<T>&) {
        return true;
    }

private:
    bool Add(std::size_t count) {
        mSize += count;
        return true;
    }
};

// Writes into a buffer that the Sizer has measured.
class Writer : public ListVisitor<Writer> {
public:
    explicit Writer(Buffer& buffer) : mBuffer(buffer) {}

    bool U8(const uint8_t& value) { return mBuffer.WriteU8(value); }
    bool U16(const uint16_t& value) { return mBuffer.WriteU16(value); }
    bool I16(const int16_t& value) { return mBuffer.WriteI16(value); }
    bool U32(const uint32_t& value) { return mBuffer.WriteU32(value); }
    bool I32(const int32_t& value) { return mBuffer.WriteI32(value); }
    bool F32(const float& value) { return mBuffer.WriteF32(value); }
    template <class T>
    bool Player(const T& player) {
        // Written as raw bytes of the field's own width, matching the sizeof(T) that the Sizer
        // counted.
        return mBuffer.Write(sizeof(T), &player);
    }
    bool Text(const std::string& text) { return mBuffer.WriteText(text.c_str()); }
    bool Name(const std::string& name) {
        return Text(std::string(name.c_str(), std::min(std::strlen(name.c_str()), kMaxNameLength)));
    }
    bool Position(const Vector3& value) { return F32(value.x) && F32(value.y) && F32(value.z); }
    bool Rest(const std::vector<uint8_t>& bytes) {
        // No length is stored, so these bytes must be the last field: the Reader takes everything
        // that remains.
        return bytes.empty() || mBuffer.Write(uint16_t(bytes.size()), bytes.data());
    }
    template <class T>
    bool Raw(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Copies the value's memory layout as it stands, so sender and receiver must agree on
        // size, padding and byte order.
        return mBuffer.Write(sizeof(T), &value);
    }
    template <class T>
    bool Resize(const std::vector<T>& items, std::size_t count, std::size_t) {
        // The limit is not tested again because the Sizer has already refused longer lists.
        return items.size() == count;
    }
    template <class T>
    bool Tail(const std::vector<T>&) {
        return true;
    }

private:
    Buffer& mBuffer;
};

// Reads within the buffer's length; any field that does not read whole and sane fails.
class Reader : public ListVisitor<Reader> {
public:
    explicit Reader(Buffer& buffer) : mBuffer(buffer) {}

    bool U8(uint8_t& value) { return mBuffer.ReadU8(value); }
    bool U16(uint16_t& value) { return mBuffer.ReadU16(value); }
    bool I16(int16_t& value) { return mBuffer.ReadI16(value); }
    bool U32(uint32_t& value) { return mBuffer.ReadU32(value); }
    bool I32(int32_t& value) { return mBuffer.ReadI32(value); }
    bool F32(float& value);
    template <class T>
    bool Player(T& player) {
        // The field is overwritten before the range test, so after a failed read the message may
        // hold a bad number and must be discarded.
        return mBuffer.Read(sizeof(T), &player) && player < T(kPlayerCount);
    }
    bool Text(std::string& text);
    bool Name(std::string& name);
    bool Position(Vector3& value) { return F32(value.x) && F32(value.y) && F32(value.z); }
    bool Rest(std::vector<uint8_t>& bytes);
    template <class T>
    bool Raw(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return mBuffer.Read(sizeof(T), &value);
    }
    template <class T>
    bool Resize(std::vector<T>& items, std::size_t count, std::size_t limit) {
        // Tested before resizing, so a huge count in a received message cannot force a huge
        // allocation.
        if (count > limit)
            return false;
        items.resize(count);
        return true;
    }
    // As many 4-byte items as the rest of the message holds, at most 3.
    bool Tail(std::vector<uint32_t>& items);

private:
    Buffer& mBuffer;
};

template <class M>
std::unique_ptr<Buffer> Build(const M& message) {
    const uint8_t id = IdOf(message);
    Sizer sizer;
    if (!M::Visit(sizer, message)) {
        LogUnbuildable(id);
        return nullptr;
    }
    // One byte for the id: a message with a single U32 field comes to 1 + 4 = 5 bytes.
    const std::size_t size = 1 + sizer.mSize;
    if (size > kMaxSize) {
        LogOversize(id, size);
        return nullptr;
    }
    auto buffer = std::make_unique<Buffer>(uint16_t(size));
    Writer writer(*buffer);
    // The second visit must follow the same path as the first, since the buffer has only the
    // measured room.
    if (!buffer->WriteU8(id) || !M::Visit(writer, message)) {
        LogUnbuildable(id);
        return nullptr;
    }
    return buffer;
}

template <class M>
bool Read(Buffer& buffer, M& message) {
    buffer.Rewind();
    uint8_t id = 0;
    if (!buffer.GetCursor() || !buffer.ReadU8(id)) {
        LogMalformed(0, 0);
        return false;
    }
    // A type with a fixed kId accepts that id alone. A type shared by several ids stores the
    // received one instead, so its caller must have chosen the type by id beforehand.
    if constexpr (requires { M::kId; }) {
        if (id != M::kId) {
            LogWrongId(M::kId, id);
            return false;
        }
    } else {
        message.id = id;
    }
    Reader reader(buffer);
    if (!M::Visit(reader, message)) {
        LogMalformed(id, buffer.GetCapacity());
        return false;
    }
    return true;
}

} // namespace gamemsg
