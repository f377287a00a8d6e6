#include "course/grid.h"

#include <utility>

namespace dg {

// A side of 0 is a real size (a stored 0 x 5 grid reads back as 0 x 5); only
// negative sizes give the empty grid.
Grid::Grid(int width, int height) {
    if (width < 0 || height < 0) return;
    _width = width;
    _height = height;
    _cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

Grid::Grid(int width, int height, std::vector<int32_t> cells) {
    if (width < 0 || height < 0) return;
    if (cells.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    _width = width;
    _height = height;
    _cells = std::move(cells);
}

}  // namespace dg
