#pragma once
// A spell token. It lies in the world spinning, is carried by a creature floating above it, and
// is delivered to its player's hive, where it circles the hive with the other stored runes until
// its charges are spent. A held rune belongs to its holder's player.

#include "world/Scenery.h"

class RuneStore;

class Rune : public Scenery {
public:
    static constexpr int kExtraPartSize = 24;
    static constexpr int kStateRecordSize = 36;
    static constexpr uint32_t kStartType = 6;
    static constexpr float kStartDelay = 1.1f;
    static constexpr float kCarryHeight = 10.0f; // above the carrier's centre height
    static constexpr float kRestingHeight = 5.0f;
    static constexpr float kSinkSpeed = 20.0f;
    static constexpr float kOrbitRadius = 20.0f;

    Rune();
    Rune(const Rune& other);

    GameThing* Clone() const override { return new Rune(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    float GetRequiredAnima(int index) const override;
    float GetFloatAttribute() const override { return mRuneFactor; }

    // Each clears both holders first, so a rune has at most one; null leaves it free, player 0.
    void SetCarrier(GameThing* carrier);
    void SetStore(GameThing* store);
    // False when the rune is not stored or its store is gone; otherwise the store's answer.
    bool UseStoreCharges(int32_t charges);

    uint32_t mType = kStartType; // selects the rune's effect when used
    uint32_t mCharges = 0;
    float mRuneAnima[3] = {}; // the anima of each kind the rune asks for
    uint32_t mStoreId = 0;
    uint32_t mCarrierId = 0;
    float mRuneDelay = kStartDelay;
    float mRuneFactor = 0.0f;
    float mOrbitAngle = 0.0f;

private:
    // Clears both holders and takes the new one's id and player; false (and player 0) for none.
    bool TakeHolder(GameThing* holder, uint32_t& holderId);
    void FollowHolder(float seconds);
    void CollideWhenFree();
    void MoveWithHolder(float seconds);
    // Circles the store with the other stored runes; false when the store no longer holds it.
    bool OrbitStore(const GameThing& store, const RuneStore& slots, float seconds);
    void Spin(float seconds);
    int ReadRunePart(std::istream& file);
    void Removed();
};
