/*
 * Reads comma-separated motion records into a map keyed by object name and looks them up by name
 * and action number. Both Read forms empty the map first; the path form opens the file and hands
 * it to the stream form. FindMotion searches for the two Get functions, which leave their outputs
 * alone when nothing matches. Returned pointers lead into the map and hold only until the list is
 * read again or replaced.
 */
#include "models/MotionList.h"

#include "foundation/Debugger.h"
#include "platform/FileSystem.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>

namespace {

constexpr std::size_t kMaxField = 255;

// Splits one line at its commas into exactly six fields.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos)
            return false;
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    // The last field takes the rest of the line, further commas included: Number reads "3,4" here
    // as 3.
    fields.push_back(line.substr(start));
    for (const std::string& field : fields) {
        if (field.size() > kMaxField)
            return false;
    }
    return true;
}

int Number(const std::string& text) {
    return std::atoi(text.c_str());
}

} // namespace

void MotionList::Read(std::istream& stream) {
    mRecords.clear();
    std::string line;
    std::vector<std::string> fields;
    while (std::getline(stream, line)) {
        // getline meets the end of the file here only when no line feed closed the line; after a
        // closed last line the next getline fails and ends the loop.
        if (stream.eof()) // no line end: cut short by the end of the file
            break;
        // The path form opens the file in binary mode, so a carriage return is still in the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!SplitFields(line, fields)) {
            LogLine(("motion list line dropped: " + line.substr(0, 80)).c_str());
            continue;
        }
        MotionListRecord record{fields[0], fields[1],         Number(fields[2]),
                                fields[3], Number(fields[4]), Number(fields[5])};
        // The map has copied the object name by the time push_back moves the record.
        mRecords[record.object].push_back(std::move(record));
    }
}

bool MotionList::Read(const char* path) {
    mRecords.clear();
    std::ifstream file(platform::ResolvePath(path), std::ios::binary);
    if (!file)
        return false;
    Read(file);
    return true;
}

const std::vector<MotionListRecord>* MotionList::Find(const std::string& object) const {
    const auto found = mRecords.find(object);
    return found == mRecords.end() ? nullptr : &found->second;
}

const MotionListRecord* MotionList::FindMotion(const char* name, int id) const {
    // Only the name asked for is lowered, so the list must hold its object names in lower case to
    // match here. Null counts as empty.
    std::string lower = name ? name : "";
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<MotionListRecord>* records = Find(lower);
    if (!records)
        return nullptr;
    for (const MotionListRecord& record : *records) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

bool MotionList::GetMotionName(const char* name, int id, std::string& motion) const {
    const MotionListRecord* record = FindMotion(name, id);
    if (record)
        motion = record->motion;
    return record != nullptr;
}

bool MotionList::GetMotion(const char* name, int id, std::string& motion, int& trigger1,
                           int& trigger2) const {
    const MotionListRecord* record = FindMotion(name, id);
    if (!record)
        return false;
    motion = record->motion;
    trigger1 = record->trigger1;
    trigger2 = record->trigger2;
    return true;
}
