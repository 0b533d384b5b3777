/*
 * Writes the log records for refused inserts outside the template, so the table's header does not
 * have to include the logger.
 */
#include "foundation/HashTable.h"

#include "foundation/Debugger.h"

void ReportHashTableFull(const char* key, int slotCount) {
    gDebugger << "HashTable: no free slot for [" << (key ? key : "") << "], all " << slotCount
              << " slots are taken" << '\n'
              << std::flush;
    gDebugger.Flush();
}

void ReportHashTableEmptyKey() {
    LogLine("HashTable: a key without text cannot be stored, it reads as a free slot");
}
