#pragma once
// The three army kinds of creature. They gain no experience and keep their size and speed
// across levels; the crawler carries a mounted model drawn on its back.

#include "common/math/Quat.h"
#include "units/Creature.h"

class Model;

class Strider : public Creature {
public:
    Strider();
    Strider(const Strider& other);
    GameThing* Clone() const override { return new Strider(*this); }
};

class Floater : public Creature {
public:
    Floater();
    Floater(const Floater& other);
    GameThing* Clone() const override { return new Floater(*this); }
};

class Crawler : public Creature {
public:
    static constexpr int kMountRecordSize = 32;
    static const Vector3 kMountOffset;

    Crawler();
    Crawler(const Crawler& other);
    GameThing* Clone() const override { return new Crawler(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void Render() override;

    Quat mMountOrientation;
    String mMountModelName;
    Model* mMountModel = nullptr; // owned by the model manager

private:
    void LoadMountModel();
};

// Lets the object factory make the creature classes in place of their placeholders.
void RegisterCreatureClasses();
