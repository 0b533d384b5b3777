/*
 * Builds one line per object and sorts the lines through a map keyed by id, so the order of the
 * database does not show. Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
 */
#include "server/ObjectDigest.h"

#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

#include <cmath>
#include <map>
#include <sstream>

std::string DescribeObjects(const ObjectDatabase& objects) {
    std::map<int32_t, std::string> lines;
    for (GameThing* object : objects.GetAllObjects()) {
        std::ostringstream line;
        line << "object " << object->s.mId << " " << object->s.mPlayerId << " "
             << std::lround(object->s.mPosition.x) << " " << std::lround(object->s.mPosition.y);
        lines[object->s.mId] = line.str();
    }
    std::string text;
    for (const auto& [id, line] : lines)
        text += line + "\n";
    return text;
}
