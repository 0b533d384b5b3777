#pragma once
// Items listed in the cells of a grid that each reaches, all in one run: counted first, then
// filled, so that each cell lists its items in their order and no cell grows a list of its own.

#include <cstddef>
#include <vector>

// `eachCell(item, visit)` calls visit(cell) for every cell the item reaches. `first` gets each
// cell's start in `listed`, and one past the last; `listed` the items' indices.
template <class Index, class EachCell>
void ListInCells(std::size_t cells, std::size_t items, const EachCell& eachCell,
                 std::vector<Index>& first, std::vector<int>& listed) {
    first.assign(cells + 1, 0);
    for (std::size_t item = 0; item < items; ++item)
        eachCell(item, [&](std::size_t cell) { ++first[cell + 1]; });
    for (std::size_t cell = 0; cell < cells; ++cell)
        first[cell + 1] += first[cell];
    listed.resize(std::size_t(first[cells]));
    std::vector<Index> next(first.begin(), first.end() - 1);
    for (std::size_t item = 0; item < items; ++item)
        eachCell(item, [&](std::size_t cell) { listed[std::size_t(next[cell]++)] = int(item); });
}
