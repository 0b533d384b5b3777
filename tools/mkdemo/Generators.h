#pragma once
// Each kind of demo content registers one generator; mkdemo runs them all in name order, in the
// game's runtime folder, or only those named on its command line.

namespace mkdemo {

using GeneratorFunction = bool (*)();

// Returns true so that a generator can register itself from a namespace-scope initialiser.
bool RegisterGenerator(const char* name, GeneratorFunction generate);

} // namespace mkdemo
