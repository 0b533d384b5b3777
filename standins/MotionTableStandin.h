#pragma once
// Stand-in for the motion table until the models subsystem lands: nothing to reload.

class MotionTable {
public:
    void Reload() {}
};

inline MotionTable gMotionTable;
