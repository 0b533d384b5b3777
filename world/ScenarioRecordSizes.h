#pragma once
// How many bytes each class's scenario record takes after the template or instance header,
// base class first. A class whose own reader is not built yet still has to step over its whole
// record, or every record after it in the file would be read from the wrong place.

#include <cstdint>

// The base object's part, which every class starts with.
constexpr std::int32_t kGameThingRecordBytes = 92;

// The whole record of the class (any case), or -1 when its size is not known here.
std::int32_t GetScenarioRecordSize(const char* className);
