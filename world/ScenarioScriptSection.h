#pragma once
// The scenario script's section of a scenario file. Until the script engine is built this
// reader accepts only the empty script (three zero counts) and keeps nothing.

#include <cstdint>
#include <iosfwd>

class ScenarioScript {
public:
    static constexpr int kEmptyBytes = 12;

    virtual ~ScenarioScript() = default;
    // False, logged, on a short read or a script this build cannot run.
    virtual bool Read(std::istream& file, std::int32_t startEntry);
};
