#pragma once
// The controller of every player's creature: it takes every order, turns one into tasks at each
// think, and walks the unit back to where its last order left it when it has nothing to do.

#include "ai/UnitAI.h"

class SlaveCreatureAI : public UnitAI {
public:
    // How far an idle unit may stand from home; a wide one, as far as its walks end off their
    // points.
    static constexpr float kHomeSlack = 10.0f;
    static constexpr std::size_t kOwnRecordSize = 14;
    static constexpr float kScatterRadii = 10.0f; // a scatter order runs this many radii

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

    // Where the task an order makes goes in the list.
    enum class Placement { kNone, kQueue, kFront };
    struct OrderRule {
        Placement placement;
        bool engineerOnly; // any other unit takes the order and makes nothing of it
    };
    static OrderRule RuleFor(int32_t kind);
    // The task an order kind makes; the kinds' own code registers its maker (a maker may make
    // nothing, as a patrol order does when it extends the patrol already queued).
    using OrderTaskMaker = std::unique_ptr<Task> (*)(SlaveCreatureAI& ai, const Order& order);
    static void RegisterOrderTask(int32_t kind, OrderTaskMaker maker);
    // The distance a scatter order runs: ten collision radii of the unit (100 without it).
    float GetScatterDistance() const;

    const Vector3& GetHome() const { return mHome; }
    bool HasFought() const { return mInfidel != 0; }
    // Steps off a walker's way to the point. The unit keeps its home and goes back there once
    // the walker has passed, unless another unit stands on it by then.
    void GiveWay(const Vector3& aside, int32_t walkerId);
    static constexpr uint32_t kGiveWayHoldMs = 15000; // the longest it keeps off for one walker
    // How long a unit whose walk home got nowhere waits before it walks home again.
    static constexpr uint32_t kHomeRetryMs = 20000;

private:
    void Execute(const Order& order);
    void ReturnHome();
    // Whether the walker this unit stepped aside for may still come by.
    bool IsWalkerPassing() const;
    // The home: where the unit stands, or the point of its last order, a move, when its walk
    // ended further off it than the slack.
    void TakeHome(const GameThing& unit);
    // Whether the unit's last walk home got nowhere towards a home on closed ground, where no
    // route ends: walking there again at once would only push its neighbours once more.
    bool IsHomeOutOfReach(const GameThing& unit) const;

    uint8_t mHomeStale = 1; // the home is taken where the unit next stands idle
    uint8_t mMovedTo = 0;   // the last order taken was a move to mMovePoint (not saved)
    Vector3 mMovePoint = Vector3::Zero();
    uint8_t mInfidel = 0; // fought since it last cheered
    Vector3 mHome = Vector3::Zero();
    uint8_t mScanFresh = 0;  // the contacts were scanned just before this think (not saved)
    int32_t mGaveWayTo = 0;  // the walker it stepped aside for (not saved)
    uint32_t mGaveWayAt = 0; // when, on the task clock
    uint8_t mWalkedHome = 0; // a walk home was queued from mHomeWalkFrom (not saved)
    Vector3 mHomeWalkFrom = Vector3::Zero();
    uint32_t mHomeRetryAt = 0; // no walk home before this, on the task clock (not saved)
};

// Lets the units make their controllers and the saved tasks be read back.
void RegisterControllers();
// The tasks of the orders built here (move, attack through the attack maker, scatter...).
void RegisterCreatureOrderTasks();
