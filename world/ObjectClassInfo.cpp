/*
 * Turns an object's template name into the world point its shots leave from. A table of
 * model-space offsets seeds a map the first time the map is asked for; further names can be added
 * later, and lookups read the same map. The launch point is worked out by finding the offset and
 * carrying it through the firing object's scale, rotation and position.
 */
#include "world/ObjectClassInfo.h"

#include "common/math/Matrix43.h"
#include "foundation/Debugger.h"

namespace {

struct LaunchOffset {
    const char* name;
    float x, y, z;
};

constexpr LaunchOffset kLaunchOffsets[] = {
    {"AAA", 0.97f, 0.0f, 2.28f},
    {"AAB", 6.99f, 0.0f, 3.2f},
    {"AAC", 14.35f, 0.0f, 11.96f},
    {"Pemmick", 64.0f, 0.0f, 84.7f},
    {"BAA", 8.0f, 0.0f, 2.85f},
    {"BAB", 11.0f, 0.0f, 4.45f},
    {"BAC", 19.0f, 0.0f, 5.6f},
    {"BBA", 4.4f, 0.0f, 3.2f},
    {"BBB", 0.0f, 0.0f, 12.2f},
    {"BBC", 10.6f, 0.0f, 19.2f},
    {"BCA", 3.25f, 0.0f, 7.9f},
    {"BCB", 4.9f, 0.0f, 12.2f},
    {"BCC", 12.2f, 0.0f, 16.5f},
    {"CAA", 2.9f, 0.0f, 12.0f},
    {"CAB", 3.5f, 0.0f, 15.7f},
    {"CAC", 0.0f, 0.0f, 16.8f},
    {"CBA", 0.0f, 0.0f, 18.0f},
    {"CBB", 0.0f, 0.0f, 25.0f},
    {"CBC", 4.0f, 0.0f, 23.0f},
    {"CCA", 0.0f, 0.0f, 35.0f},
    {"CCB", 0.0f, 0.0f, 35.0f},
    {"CCC", 0.0f, 0.0f, 35.0f},
    {"Floater1", 1.51f, 0.0f, 38.05f},
    {"Floater2", -131.62f, 0.0f, 444.59f},
    {"Floater3", -22.63f, 0.0f, 46.65f},
    {"Strider1", 53.0f, 0.0f, 101.0f},
    {"Strider2", 36.13f, 0.0f, 86.07f},
    {"Strider3", 87.19f, 0.0f, 145.56f},
    {"Crawler1", 28.28f, 0.0f, 20.18f},
    {"Crawler2", 33.43f, 7.71f, 30.07f},
    {"Crawler3", 34.01f, 0.0f, 61.42f},
    {"GunTower1", 24.0f, 0.0f, 18.0f},
    {"GunTower2", 25.0f, 0.0f, 20.0f},
    {"GunTower3", 26.0f, 0.0f, 20.0f},
    {"HumGunTower1", 8.0f, 0.0f, 13.49f},
    {"HumGunTower2", 5.35f, 0.0f, 13.38f},
    {"HumGunTower3", 6.79f, -3.4f, 13.8f},
};

// Built on first use, so it exists before any start-up code asks and holds the table.
std::map<std::string, ObjectClassInfo>& Registry() {
    static std::map<std::string, ObjectClassInfo> registry = [] {
        std::map<std::string, ObjectClassInfo> table;
        // emplace keeps the first of two equal names, so a name repeated in the table would lose
        // its later offset without a word.
        for (const LaunchOffset& entry : kLaunchOffsets)
            table.emplace(entry.name, ObjectClassInfo(Vector3(entry.x, entry.y, entry.z)));
        return table;
    }();
    return registry;
}

} // namespace

const Vector3* ObjectClassInfo::Find(const std::string& name) {
    const auto& registry = Registry();
    const auto found = registry.find(name);
    // The pointer leads into the map itself. Map nodes stay put as others are added and nothing
    // here erases one, so it stays valid as the map grows.
    return found == registry.end() ? nullptr : &found->second.mLaunchOffset;
}

bool AddObjectClassInfo(const std::string& name, const float offset[3]) {
    // The table is in the map before this emplace runs, so a built-in name such as AAA is refused,
    // not replaced.
    const bool added =
        Registry().emplace(name, ObjectClassInfo(Vector3(offset[0], offset[1], offset[2]))).second;
    if (!added)
        LogLine("AddObjectClassInfo - Failed to add object class info to map.");
    return added;
}

void LogObjectClassInfoNotFound(const std::string& name) {
    gDebugger << "ObjectClassInfo not found. " << name << '\n' << std::flush;
    gDebugger.Flush();
}

bool GetLaunchPoint(const std::string& templateName, const Vector3& scale, const Quat& orientation,
                    const Vector3& position, Vector3& out) {
    const Vector3* offset = ObjectClassInfo::Find(templateName);
    if (!offset) {
        LogObjectClassInfoNotFound(templateName);
        return false;
    }
    // The order matters. CBB's offset (0, 0, 25) with scale 2, no rotation and position (100, 50,
    // 10) gives (100, 50, 60); moving first would scale the position too.
    Matrix43 transform;
    transform.Scale(scale);
    transform.Rotate(orientation);
    transform.Translate(position);
    out = *offset * transform;
    return true;
}
