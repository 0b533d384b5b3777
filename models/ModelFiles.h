#pragma once
// Where the model loaders find and open their files.

#include "foundation/Filename.h"

#include <cstdint>
#include <fstream>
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
