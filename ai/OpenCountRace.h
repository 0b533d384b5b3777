#pragma once
// Two ways compared by how much of each is open, where some parts cost far more to look at than
// others: the costly parts are looked at only until the answer is settled.

#include <array>

// Whether way 0 counts more open parts than way 1. Each already counts `open[w]`, and has
// `unknown` parts more, open as isOpen(w, i) says (i from 0 up); way 0's are asked first. A way
// ahead by more than the other's parts still to ask, or unable to get ahead, settles it.
template <class IsOpen>
bool CountsMoreOpen(std::array<int, 2> open, int unknown, const IsOpen& isOpen) {
    std::array<int, 2> asked = {0, 0};
    while (open[0] <= open[1] + (unknown - asked[1]) && open[0] + (unknown - asked[0]) > open[1]) {
        const int w = asked[0] < unknown ? 0 : 1;
        open[w] += isOpen(w, asked[w]) ? 1 : 0;
        ++asked[w];
    }
    return open[0] > open[1];
}
