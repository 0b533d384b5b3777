#include "world/PlaceholderThing.h"

#include "common/renderer/ImageStream.h"
#include "world/ObjectMessages.h"
#include "world/ScenarioRecordSizes.h"

#include <istream>

int PlaceholderThing::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    const int result = GameThing::HandleMessage(id, arg1, arg2);
    if (id != MsgRead || result == 0)
        return result;
    // The base part is read; step over the rest of the class's record, which its own class
    // will read once it is built.
    const std::int32_t whole = GetScenarioRecordSize(mClassName);
    if (whole <= kGameThingRecordBytes)
        return result;
    auto& file = *reinterpret_cast<std::istream*>(arg1);
    return SkipBytes(file, std::uint64_t(whole - kGameThingRecordBytes)) ? result : 0;
}
