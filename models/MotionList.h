#pragma once
// The motion list: one line per motion of an animated object, "object,directory,id,motion,
// trigger1,trigger2", telling which motions to load for an object's model and which motion
// plays each numbered action, with the two trigger frames of attacks.

#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

struct MotionListRecord {
    std::string object; // the object's model name, compared as written
    std::string directory;
    int id = 0;         // the action number
    std::string motion; // the motion's name: its file and its key
    int trigger1 = 0;
    int trigger2 = 0;
};

class MotionList {
public:
    // Replaces the list. A record cut short by the end of the file (a last line without its
    // line end) is dropped; a line without six fields, or with a field over 255 characters, is
    // logged and dropped. Numbers that are not numbers read as 0.
    void Read(std::istream& stream);
    bool Read(const char* path); // false when the file cannot be opened (the list is then empty)

    // The object's records in file order; null when the object has none.
    const std::vector<MotionListRecord>* Find(const std::string& object) const;
    // The first record of the lower-cased name with this id; false when there is none.
    const MotionListRecord* FindMotion(const char* name, int id) const;
    bool GetMotionName(const char* name, int id, std::string& motion) const;
    bool GetMotion(const char* name, int id, std::string& motion, int& trigger1,
                   int& trigger2) const;

    bool IsEmpty() const { return mRecords.empty(); }

private:
    std::unordered_map<std::string, std::vector<MotionListRecord>> mRecords;
};
