#include "course/grid.h"

#include <utility>

namespace dg {

Grid::Grid(int width, int height) {
    if (width <= 0 || height <= 0) return;
    _width = width;
    _height = height;
    _cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

Grid::Grid(int width, int height, std::vector<int32_t> cells) {
    if (width <= 0 || height <= 0) return;
    if (cells.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    _width = width;
    _height = height;
    _cells = std::move(cells);
}

}  // namespace dg
