#pragma once
// Stand-in for the save-slot index until save games land: no saves.

class SaveIndex {
public:
    virtual ~SaveIndex() = default;
    bool Load() { return true; }
};
