/*
 * The constructor installs a static function as the debug output sink and the destructor removes
 * it. That function has no object to write to, so the records sit in one static list, which two
 * logs alive together would share.
 */
#pragma once
// Collects the log records written while it lives, through the debug output sink.

#include "platform/DebugOutput.h"

#include <string>
#include <vector>

class ContainerTestLog {
public:
    ContainerTestLog() {
        // The list outlives each log, so earlier records are dropped first.
        Records().clear();
        platform::SetDebugOutputSink(&Collect);
    }
    ~ContainerTestLog() { platform::SetDebugOutputSink(nullptr); }
    ContainerTestLog(const ContainerTestLog&) = delete;
    ContainerTestLog& operator=(const ContainerTestLog&) = delete;

    const std::vector<std::string>& GetRecords() const { return Records(); }
    std::string GetText() const {
        std::string all;
        for (const std::string& record : Records())
            all += record;
        return all;
    }

private:
    static std::vector<std::string>& Records() {
        static std::vector<std::string> records;
        return records;
    }
    static void Collect(const char* text) { Records().emplace_back(text); }
};
