#pragma once
// The scenario script's section of a scenario file. The world only reads past it: the script
// engine lives above the world and installs a factory for its own reader when it starts. Until
// one is installed the reader here accepts only the empty script (three zero counts).

#include <cstdint>
#include <iosfwd>
#include <memory>

class ScenarioScriptSection {
public:
    static constexpr int kEmptyBytes = 12;

    virtual ~ScenarioScriptSection() = default;
    // Reads the section and binds the level's group of rules (-1: none). False, logged, on a
    // short or damaged section or a script this reader cannot run.
    virtual bool Read(std::istream& file, std::int32_t levelGroup);
};

using ScenarioScriptFactory = std::unique_ptr<ScenarioScriptSection> (*)();
// Null restores the reader of empty scripts.
void InstallScenarioScriptFactory(ScenarioScriptFactory factory);
std::unique_ptr<ScenarioScriptSection> MakeScenarioScript();
