#pragma once
// Stand-ins for the frame's 3D scene and 2D overlay callbacks until they land: draw nothing.

class StandinCamera;

inline void DrawScene3D(StandinCamera*) {}
inline void DrawOverlay2D() {}
