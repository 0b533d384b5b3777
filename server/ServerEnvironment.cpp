/*
 * Takes the tick count from the platform and gives new viewpoints a fixed 6144 by 6144 start area.
 */
#include "server/ServerEnvironment.h"

#include "platform/Ticks.h"

uint32_t ServerEnvironment::GetTickCount() const {
    return platform::GetTickCount();
}

void ServerEnvironment::GetStartView(float bounds[4]) const {
    bounds[0] = 0.0f;
    bounds[1] = 0.0f;
    bounds[2] = 6144.0f;
    bounds[3] = 6144.0f;
}
