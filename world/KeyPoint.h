#pragma once
// The scenario's invisible logic markers: named points, the players' view starts and spawn
// places, rectangles, circles and paths. The script, the object database and the game start
// look them up by name, class bit and player. Nothing is drawn and nothing collides.

#include "world/GameThing.h"

class KeyPoint : public GameThing {
public:
    KeyPoint();
    KeyPoint(const KeyPoint& other);
    GameThing* Clone() const override { return new KeyPoint(*this); }
};

class ObserverPoint : public KeyPoint {
public:
    ObserverPoint();
    ObserverPoint(const ObserverPoint& other);
    GameThing* Clone() const override { return new ObserverPoint(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    float mViewHeading = 0.0f; // radians; the view looks along (cos, sin)
};

class SpawnPoint : public KeyPoint {
public:
    SpawnPoint();
    SpawnPoint(const SpawnPoint& other); // a copy is always free
    GameThing* Clone() const override { return new SpawnPoint(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    uint8_t mTaken = 0; // a player has started here
};

// The axis-aligned rectangle between the position and the corner.
class KeyRect : public KeyPoint {
public:
    KeyRect();
    KeyRect(const KeyRect& other);
    GameThing* Clone() const override { return new KeyRect(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    float mCornerX = 0.0f;
    float mCornerY = 0.0f;
};

class KeyRadius : public KeyPoint {
public:
    KeyRadius();
    KeyRadius(const KeyRadius& other);
    GameThing* Clone() const override { return new KeyRadius(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    float mRadius = 0.0f;
};

// The position, then the listed points up to the first whose x is negative.
class KeyPath : public KeyPoint {
public:
    static constexpr int kPoints = 5;

    KeyPath();
    KeyPath(const KeyPath& other);
    GameThing* Clone() const override { return new KeyPath(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // The number of points the path walks, the position included.
    int GetPointCount() const;

    struct Point {
        float x, y;
    };
    Point mPathPoints[kPoints] = {};
    uint32_t mPathValue = 0;
};
