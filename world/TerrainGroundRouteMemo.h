#pragma once
// The last few routes the ground found, each with everything it was found from. A chase makes
// its walk and plans the walk's route, and the walk plans it again as it starts, in the same
// tick: the second asking is answered with the first route instead of a second search.
//
// A route is the same while its question is the same to the bit and so is what it was searched
// over: the terrain file as read (its serial names one read), whether that file's obstacles are
// in use, and what stands in the way (the footprints are laid again only when the object
// database or its structure revision differs, so a route found at the same database and
// revision was found over the same footprints).

#include "common/math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ObjectDatabase;

class TerrainGroundRouteMemo {
public:
    struct Question {
        const void* routes = nullptr; // the footprint set searched
        Vector3 from, to;
        float walkerRadius = 0.0f;
        bool useSetA = false;
        // What the search ran over.
        std::uint32_t fileSerial = 0;
        bool useObstacles = false;
        const ObjectDatabase* objects = nullptr;
        std::uint32_t revision = 0;
    };

    // The route kept for the question, or false when none is.
    bool Recall(const Question& question, std::vector<Vector3>& path, bool& found) const;
    void Keep(const Question& question, const std::vector<Vector3>& path, bool found);

private:
    struct Answer {
        Question question;
        std::vector<Vector3> path;
        bool found = false;
        bool kept = false;
    };
    static constexpr std::size_t kKept = 4;
    std::array<Answer, kKept> mAnswers;
    std::size_t mNext = 0; // the oldest answer, written over next
};
