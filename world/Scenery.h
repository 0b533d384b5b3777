#pragma once
// The static visible objects of a map: rocks and trees, relics, crystals and the mother ship.
// Scenery carries three sounds (an ambient loop, the owner's sound and an event sound), the
// chunks it leaves when removed ("Gibs") and a coloured spray it wears while it stands
// ("FountainSpray"). It is also the base of fountains, runes and buildings.

#include "world/VObject.h"

class Scenery : public VObject {
public:
    static constexpr int kScenarioPartSize = 104;

    Scenery();
    Scenery(const Scenery& other);
    ~Scenery() override;

    GameThing* Clone() const override { return new Scenery(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // Neither scenery, its kinds (the buildings among them) nor its bases answer the frame's
    // second pass. A kind that comes to answer it must say so.
    bool HearsSecondPass() const override { return false; }
    void SetHeading(float radians) override;
    void Render() override;
    virtual void SpawnGibs();
    virtual void SpawnSpray();

    uint32_t mStateValue = 0; // carried by the state records only
    uint32_t mSprayValue = 0; // 0: no spray
    uint32_t mGibsKind = 0;   // 0: no gibs; otherwise the kind + 1
    uint32_t mAttachedId = 0; // the spray made for this object; 0 when none
    uint16_t mAmbientSound = 0;
    uint16_t mOwnerSound = 0;
    uint16_t mEventSound = 0;

protected:
    int ReadSceneryPart(std::istream& file);
    void WriteSceneryRecord(Buffer& buffer, bool saved) const;
    void ReadSceneryRecord(Buffer& buffer, bool saved);
};

// A plant: idle animations, and a puff of smoke instead of chunks when removed.
class Foliage : public Scenery {
public:
    Foliage();
    Foliage(const Foliage& other);
    GameThing* Clone() const override { return new Foliage(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void SpawnGibs() override;
};

class MarkerRelic : public Scenery {
public:
    static constexpr int kExtraPartSize = 32;

    MarkerRelic();
    MarkerRelic(const MarkerRelic& other);
    GameThing* Clone() const override { return new MarkerRelic(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    String mRelicSound; // read and kept; nothing plays it yet
};

// Anima lying on the ground for a player to collect; it dissolves under water.
class AnimaCrystal : public Scenery {
public:
    static constexpr int kExtraPartSize = 8;

    AnimaCrystal();
    AnimaCrystal(const AnimaCrystal& other);
    GameThing* Clone() const override { return new AnimaCrystal(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    bool IsSubmerged() const;

    int16_t mAnimaAmount = 0;
    int16_t mAnimaKind = 0; // 0..2
};

// The campaign's ship: badly hurt, it counts down and leaves, and the local player loses;
// destroyed before that, the campaign is won.
class MotherShip : public Scenery {
public:
    static constexpr int kExtraPartSize = 104;
    static constexpr int32_t kWonCampaignScreen = 39;
    static constexpr int32_t kDepartureAnimation = 8;
    static constexpr float kDepartureInvulnerability = 600000.0f;

    MotherShip();
    MotherShip(const MotherShip& other);
    ~MotherShip() override;
    GameThing* Clone() const override { return new MotherShip(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    float mLeaveDelay = 0.0f;
    float mLeaveRatio = 0.0f;
    uint16_t mShipSound1 = 0, mShipSound2 = 0, mShipSound3 = 0;
    uint8_t mLeaving = 0;
    float mLeaveTimer = -1.0f; // negative: not counting down

private:
    void TickDeparture(float elapsedSeconds);
};
