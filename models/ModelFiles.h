#pragma once
// Where the model loaders find and open their files.

#include "foundation/Filename.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

// Resolves a model file name through the global file finder, falling back to the name itself
// (relative to the working folder); false when neither exists.
bool FindModelFile(Filename& path, const Filename& name);
// Opens a found file for binary reading through the platform's path mapping.
bool OpenModelFile(std::ifstream& stream, const Filename& path);
bool CreateModelFile(std::ofstream& stream, const Filename& path);
// The whole file; false when it cannot be read.
bool ReadModelFileBytes(const Filename& path, std::vector<uint8_t>& bytes);
// Writes one log record.
void LogModelLine(const String& text);
// Writes a cache file beside its source; a failure is logged ("*** cannot write the <what>
// <path>") and otherwise harmless, the data in memory being used as it is.
bool WriteCacheFile(const Filename& path, const char* what,
                    const std::function<void(std::ostream&)>& write);

// Whole-token decimal numbers of the text model and motion files: false for anything else, an
// integer out of range or a number that is not finite.
bool ParseInteger(const char* token, int& value);
bool ParseNumber(const char* token, float& value);
