#pragma once
// The object a factory class makes until its own class is built: a plain GameThing that
// remembers which class it stands for and clones as itself, so a template of it copies whole,
// and consumes its class's whole scenario record.

#include "world/GameThing.h"

class PlaceholderThing : public GameThing {
public:
    explicit PlaceholderThing(const char* className) : mClassName(className) {}
    PlaceholderThing(const PlaceholderThing& other) = default;

    GameThing* Clone() const override { return new PlaceholderThing(*this); }
    // Reads the base part of a scenario record and steps over the rest of the class's record.
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    const char* GetClassName() const { return mClassName; }

private:
    const char* mClassName; // a name of the factory table, which outlives every object
};
