// Feeds arbitrary bytes to the address reader. An address that reads is printed, compared,
// resolved (never by name: it came from the network) and written back, and must read again to
// the same address.

#include "net/CommBuffer.h"
#include "net/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65535)
        return 0;
    CommBuffer buffer;
    buffer.Assign(data, static_cast<uint16_t>(size), false);
    NetAddress address;
    if (!address.ReadFrom(buffer)) {
        if (address.GetType() != NetAddress::kUninitialized)
            std::abort();
        return 0;
    }
    (void)address.ToString();
    uint32_t resolved = 0;
    (void)address.Resolve(resolved);
    (void)NetAddress::Equals(address, address);
    CommBuffer written;
    if (!address.WriteTo(written))
        return 0;
    NetAddress again;
    if (!again.ReadFrom(written) || again.GetType() != address.GetType() ||
        again.GetPort() != address.GetPort() ||
        std::strcmp(again.GetHost().GetText(), address.GetHost().GetText()) != 0)
        std::abort();
    return 0;
}
