#pragma once
// The controller of every player's creature: it takes every order, turns one into tasks at each
// think, and walks the unit back to where its last order left it when it has nothing to do.

#include "ai/UnitAI.h"

class SlaveCreatureAI : public UnitAI {
public:
    static constexpr float kHomeSlack = 10.0f; // how far an idle unit may stand from home
    static constexpr std::size_t kOwnRecordSize = 14;

    explicit SlaveCreatureAI(int32_t unitId);

    void Think() override;
    // What the unit sees: its sight radius, shortened at night.
    void ScanContacts() override;
    // Remembers a fight (to cheer later) and a new place (as home), then reacts as every unit.
    int HandleEvent(const EventMsg& event) override;
    bool AcceptsOrder(const Order& order) const override {
        return order.mKind <= order_kind::kHoldPosition;
    }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    const Vector3& GetHome() const { return mHome; }
    bool HasFought() const { return mInfidel != 0; }

private:
    void Execute(const Order& order);
    void ReturnHome();

    uint8_t mHomeStale = 1; // the home is taken where the unit next stands idle
    uint8_t mInfidel = 0;   // fought since it last cheered
    Vector3 mHome = Vector3::Zero();
};

// Lets the units make their controllers and the saved tasks be read back.
void RegisterControllers();
