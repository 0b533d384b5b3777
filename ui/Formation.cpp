#include "ui/Formation.h"

#include "ui/FormationPockets.h"
#include "ui/FormationSlots.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr float kGap = 3.0f;
constexpr float kBlockSpacing = 2.4f;
constexpr int kMostPerRing = 64;    // far out, open ground is looked for more coarsely
constexpr float kSightSteps = 2.0f; // rings a place may move farther to keep the group in sight

// Counter-clockwise about the up axis, seen from above.
Vector3 Turned(float x, float y, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {x * c - y * s, x * s + y * c, 0.0f};
}

// The centred line's x of each unit after the first: alternately left and right of the
// first unit's space, each unit beside the last one on its side.
std::vector<float> AlternatingLine(const std::vector<float>& radii) {
    std::vector<float> xs(radii.size(), 0.0f);
    if (radii.empty())
        return xs;
    float left = -(radii[0] + kGap), right = radii[0] + kGap;
    for (size_t i = 1; i < radii.size(); ++i) {
        const float r = radii[i];
        if (i % 2 == 1) {
            xs[i] = left - r;
            left -= kGap + 2.0f * r;
        } else {
            xs[i] = right + r;
            right += kGap + 2.0f * r;
        }
    }
    return xs;
}

// Whether unit i at the point keeps clear of the settled places of the others.
bool ClearOfOthers(const std::vector<Vector3>& places, const std::vector<float>& radii,
                   const std::vector<bool>& settled, size_t i, const Vector3& point) {
    for (size_t j = 0; j < places.size(); ++j) {
        const float apart = radii[i] + radii[j] + kGap;
        if (j != i && settled[j] && GroundDistanceSquared(point, places[j]) < apart * apart)
            return false;
    }
    return true;
}

// The open point nearest the place on the rings round it, one unit size apart, within `reach`,
// that `fits`.
bool FindOpenPlace(const std::vector<Vector3>& places, const std::vector<float>& radii,
                   const std::vector<bool>& settled, size_t i, const Vector3& target,
                   const OpenGroundTest& isOpen, const std::function<bool(const Vector3&)>& fits,
                   Vector3& found, float reach = kOpenPlaceReach) {
    const float step = std::max(radii[i] + kGap, 16.0f);
    for (float ring = step; ring <= reach; ring += step) {
        const int count = std::clamp(int(std::ceil(2.0f * std::numbers::pi_v<float> * ring / step)),
                                     8, kMostPerRing);
        float nearest = -1.0f;
        for (int k = 0; k < count; ++k) {
            const float angle = 2.0f * std::numbers::pi_v<float> * float(k) / float(count);
            const Vector3 point =
                places[i] + Vector3(std::cos(angle) * ring, std::sin(angle) * ring, 0.0f);
            const float toTarget = GroundDistanceSquared(point, target);
            if ((nearest < 0.0f || toTarget < nearest) && isOpen(point, radii[i]) &&
                ClearOfOthers(places, radii, settled, i, point) && (!fits || fits(point)))
                found = point, nearest = toTarget;
        }
        if (nearest >= 0.0f)
            return true;
    }
    return false;
}

// Whether the straight way between the points keeps to open ground, looked at every unit width.
bool InSight(const Vector3& from, const Vector3& to, float radius, const OpenGroundTest& isOpen) {
    const float step = std::max(radius, 16.0f);
    const float length = std::sqrt(GroundDistanceSquared(from, to));
    for (float along = step; along < length; along += step)
        if (!isOpen(from + (to - from) * (along / length), radius))
            return false;
    return true;
}

} // namespace

std::vector<Vector3> PlaceFormationOnGround(int32_t kind, const std::vector<float>& radii,
                                            float yaw, const Vector3& target,
                                            const OpenGroundTest& isOpen,
                                            const std::vector<Vector3>& standing) {
    std::vector<Vector3> places = LayOutFormation(kind, radii, yaw);
    if (places.size() != radii.size())
        return places;
    if (standing.size() == places.size()) {
        std::vector<Vector3> laidOut = places;
        for (Vector3& place : laidOut)
            place = target + place;
        // A block's and a ring's places are spaced for the widest unit; a line's for each.
        const bool anyUnitFits =
            kind != kFormationLine && kind != kFormationColumn && kind != kFormationWedge;
        const std::vector<size_t> placeOf = SharePlaces(standing, laidOut, radii, anyUnitFits);
        const std::vector<Vector3> inOrder = places;
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = inOrder[placeOf[i]];
    }
    std::vector<bool> settled(places.size());
    FormationPockets pockets(target, isOpen);
    for (size_t i = 0; i < places.size(); ++i) {
        places[i] = target + places[i];
        settled[i] = isOpen(places[i], radii[i]) && !pockets.InPocket(places[i], radii[i]);
    }
    // Where the target point itself is closed, the group gathers round the open point nearest
    // it, for the widest unit.
    const float widest = *std::max_element(radii.begin(), radii.end());
    Vector3 gathering = target;
    const bool gathers =
        isOpen(target, widest) ||
        FindOpenPlace({target}, {widest}, {false}, 0, target, isOpen, nullptr, gathering);
    for (size_t i = 0; i < places.size(); ++i) {
        if (settled[i])
            continue;
        // Where every open point within reach is in a pocket, one in a pocket still beats
        // closed ground, where the unit could not stand at all.
        const auto outOfPockets = [&](const Vector3& point) {
            return !pockets.InPocket(point, radii[i]);
        };
        Vector3 open;
        if (FindOpenPlace(places, radii, settled, i, target, isOpen, outOfPockets, open) ||
            FindOpenPlace(places, radii, settled, i, target, isOpen, nullptr, open)) {
            // Open ground on the far side of a building from the group's point would send the
            // unit the long way round, to stand apart: a point a little farther out that the
            // group's point is in sight of beats it.
            const float step = std::max(radii[i] + kGap, 16.0f);
            // Half a step more: the rings' radii are sums of steps.
            const float reach =
                std::sqrt(GroundDistanceSquared(open, places[i])) + (kSightSteps + 0.5f) * step;
            const auto inSight = [&](const Vector3& point) {
                return InSight(gathering, point, radii[i], isOpen) && outOfPockets(point);
            };
            Vector3 seen;
            if (gathers && !InSight(gathering, open, radii[i], isOpen) &&
                FindOpenPlace(places, radii, settled, i, target, isOpen, inSight, seen, reach))
                open = seen;
            places[i] = open;
        }
        settled[i] = true;
    }
    return places;
}

std::vector<Vector3> LayOutFormation(int32_t kind, const std::vector<float>& radii, float yaw) {
    const size_t n = radii.size();
    std::vector<Vector3> places(n, Vector3::Zero());
    if (n == 0)
        return places;
    const float size = *std::max_element(radii.begin(), radii.end()) + kGap;
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    switch (kind) {
    case kFormationLine:
    case kFormationWedge: {
        const std::vector<float> xs = AlternatingLine(radii);
        const float rank = kind == kFormationWedge ? radii[0] + kGap : 0.0f;
        for (size_t i = 1; i < n; ++i)
            places[i] = Turned(xs[i], rank, yaw + quarter);
        break;
    }
    case kFormationColumn: {
        float left = -(radii[0] + kGap);
        for (size_t i = 1; i < n; ++i) {
            places[i] = Turned(left - radii[i], 0.0f, yaw);
            left -= kGap + 2.0f * radii[i];
        }
        break;
    }
    case kFormationSquare: {
        int32_t side = 1;
        while (side < kMaxBlockSide && size_t(side * side) < n)
            ++side;
        if (size_t(side * side) < n)
            return {};
        const float spacing = kBlockSpacing * size;
        for (size_t i = 0; i < n; ++i) {
            const size_t row = i / size_t(side), column = i % size_t(side);
            // 0, then -2d, +2d, -4d, +4d, ... along the row.
            const float step = 2.0f * spacing * float((column + 1) / 2);
            const float x = column % 2 == 1 ? -step : step;
            places[i] = Turned(x, float(row) * spacing, yaw + quarter);
        }
        break;
    }
    case kFormationCircle: {
        const float radius = float(n) * size;
        for (size_t i = 0; i < n; ++i) {
            const float angle = float(i) * 2.0f * std::numbers::pi_v<float> / float(n);
            places[i] = Vector3(std::cos(angle) * radius, std::sin(angle) * radius, 0.0f);
        }
        break;
    }
    default:
        break;
    }
    return places;
}
