/*
 * Compares a record's full size with what the buffer still holds, and logs both when it falls
 * short.
 */
#include "world/BufferFields.h"

#include "foundation/Debugger.h"

#include <algorithm>

bool CheckRecordRoom(Buffer& buffer, std::size_t size, const char* record, int32_t id) {
    // An exact fit passes: 72 bytes left suffice for 72.
    if (buffer.GetRemaining() >= size)
        return true;
    gDebugger << record << " of object " << id << " is cut short: " << buffer.GetRemaining()
              << " of " << size << " bytes\n"
              << std::flush;
    gDebugger.Flush();
    uint8_t scratch[256];
    buffer.Read(uint16_t(std::min<std::size_t>(size, sizeof scratch)), scratch); // fails it
    return false;
}
