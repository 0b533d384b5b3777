#pragma once
// An order handed to a unit's controller, and the controller's side of the hand-over. The
// controller owns every order it is given; the server gives each unit its own copy.

#include "common/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Order {
    int32_t mKind = 0; // 0..18
    Vector3 mPoint = Vector3::Zero();
    int32_t mTargetId = 0;
    int32_t mFlag = 0;
    std::vector<Vector3> mPoints; // a route's points, copied with the order
};

class AI {
public:
    virtual ~AI() = default;
    virtual void QueueOrder(std::unique_ptr<Order> order) = 0;
    virtual void CancelOrder(std::unique_ptr<Order> order) = 0;
    virtual void SetOrder(std::unique_ptr<Order> order) = 0;
};
