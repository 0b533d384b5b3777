#pragma once
// The object a factory class makes until its own class is built: a plain GameThing that
// remembers which class it stands for and clones as itself, so a template of it copies whole.

#include "world/GameThing.h"

class PlaceholderThing : public GameThing {
public:
    explicit PlaceholderThing(const char* className) : mClassName(className) {}
    PlaceholderThing(const PlaceholderThing& other) = default;

    GameThing* Clone() const override { return new PlaceholderThing(*this); }
    const char* GetClassName() const { return mClassName; }

private:
    const char* mClassName; // a name of the factory table, which outlives every object
};
