#pragma once
// The text form of a scenario, one statement a line, '#' starting a comment:
//
//   scenario "Demo"                  script_start -1        victory 0
//   script "Demo.qsc"                the script's text (docs/SCRIPTS.md); script_start and the
//                                    objects' script fields may then name groups: "Level"
//   environment ... end              the block's fields by name
//   terrain "demo.ter" 384 384       the terrain file and its cells per row and column
//   texture_map "Terrain/demo.tmap"  the map's file, one byte per 2 x 2 cells
//   texture "grass" ... end          a texture record's fields
//   template "Rock" Scenery ... end  a template: its name, class and fields
//   layer "Main"                     the layer the instances after it belong to
//   instance "Rock" ... end          an instance of a template (another class may follow)
//
// A field left out of a template is zero; one left out of an instance is its template's.
// Positions are world coordinates; the tool mirrors y in the file.

#include "tools/kavtool/KavScenario.h"

#include <iosfwd>
#include <string>

namespace kavtool {

// False with "line N: ..." when the text is malformed. The texture map is not loaded.
bool ParseScenarioText(std::istream& text, Scenario& out, std::string& error);
// The canonical text: every block in file order, fields in record order, defaults left out.
void WriteScenarioText(std::ostream& text, const Scenario& scenario);

// The texture map from the file the text names (relative to `folder`), checked against the
// terrain's size and the texture records.
bool LoadTextureMap(Scenario& scenario, const std::string& folder, std::string& error);
// Assembles the script file the text names (relative to `folder`) into the scenario's script
// section and fills in the group names the text gives (script_start, the objects' "script").
bool LoadScript(Scenario& scenario, const std::string& folder, std::string& error);
// Writes a non-empty script as text beside the scenario's text, named after the scenario.
bool SaveScript(const Scenario& scenario, const std::string& folder, std::string& error);
bool HasScript(const Scenario& scenario);
std::string ScriptFileName(const Scenario& scenario);
bool SaveTextureMap(const Scenario& scenario, const std::string& folder, std::string& error);

} // namespace kavtool
