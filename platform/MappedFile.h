#pragma once
// A whole file mapped read-only into memory. The mapping lives as long as the object; every
// address into it is invalid after Close or destruction.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the named game file (see ResolvePath); false when it cannot be opened or mapped.
    // An empty file maps as zero bytes with a null address.
    bool Open(std::string_view gamePath);
    void Close();

    bool IsOpen() const { return mOpen; }
    const std::uint8_t* GetData() const { return mData; }
    std::size_t GetSize() const { return mSize; }

private:
    const std::uint8_t* mData = nullptr;
    std::size_t mSize = 0;
    bool mOpen = false;
};

} // namespace platform
