#pragma once
// The world's rumble list: ids of the objects (hives) near which the camera shakes. Hives add
// themselves when their visuals are set up; the viewpoint reads the list every frame.

#include <cstdint>
#include <vector>

void AddToRumbleList(int32_t id);
void RemoveFromRumbleList(int32_t id);
void ClearRumbleList();
const std::vector<int32_t>& GetRumbleList();
