#pragma once
// The launch offsets of the objects that fire: for each template name, the point on its model
// (model space, before scaling) from which its projectiles leave. Filled once at start-up.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <map>
#include <string>

class ObjectClassInfo {
public:
    explicit ObjectClassInfo(const Vector3& launchOffset) : mLaunchOffset(launchOffset) {}
    virtual ~ObjectClassInfo() = default;

    // The launch offset registered under the name (case matters), or null when there is none.
    // The caller logs "ObjectClassInfo not found." with the name and skips the shot.
    static const Vector3* Find(const std::string& name);

    Vector3 mLaunchOffset;
};

// Registers a record; false (and the first record stays) when the name is already taken.
bool AddObjectClassInfo(const std::string& name, const float offset[3]);
// Logs "ObjectClassInfo not found." with the name; for the callers of Find.
void LogObjectClassInfoNotFound(const std::string& name);

// The world point a shot of the named template leaves from: the offset scaled, then rotated,
// then moved as the firing object is. False, logged, when the name has no offset.
bool GetLaunchPoint(const std::string& templateName, const Vector3& scale, const Quat& orientation,
                    const Vector3& position, Vector3& out);
