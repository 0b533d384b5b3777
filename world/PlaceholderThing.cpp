#include "world/PlaceholderThing.h"

#include "common/renderer/ImageStream.h"
#include "world/ScenarioRecordSizes.h"

#include <istream>

bool PlaceholderName::SkipRestOfRecord(intptr_t file, int32_t baseBytes) const {
    // The class's own reader will take the rest once it is built.
    const std::int32_t whole = GetScenarioRecordSize(mClassName);
    if (whole <= baseBytes)
        return true;
    return SkipBytes(*reinterpret_cast<std::istream*>(file), std::uint64_t(whole - baseBytes));
}
