#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dg {

// A rectangular grid of entity ids indexed [x, y], stored column by column
// (all rows of column 0, then column 1, ...), which is also the stored order.
class Grid {
  public:
    Grid() = default;
    // An all-zero grid; a side may be 0; negative sizes give an empty 0 x 0 grid.
    Grid(int width, int height);
    // Takes `cells` as they are stored (x-major); an empty grid when the count does not match.
    Grid(int width, int height, std::vector<int32_t> cells);

    int Width() const { return _width; }
    int Height() const { return _height; }
    size_t CellCount() const { return _cells.size(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    // Callers keep (x, y) inside the grid; Get is the checked form.
    int32_t operator()(int x, int y) const { return _cells[Index(x, y)]; }
    int32_t& operator()(int x, int y) { return _cells[Index(x, y)]; }
    int32_t Get(int x, int y, int32_t outside = 0) const {
        return Contains(x, y) ? _cells[Index(x, y)] : outside;
    }

    // Sets columns x0..x1 and rows y0..y1 (both included) to `id`; the
    // rectangle lies inside the grid.
    void Fill(int x0, int y0, int x1, int y1, int32_t id) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) _cells[Index(x, y)] = id;
    }

    const int32_t* data() const { return _cells.data(); }
    int32_t* data() { return _cells.data(); }
    const std::vector<int32_t>& cells() const { return _cells; }

    bool operator==(const Grid&) const = default;

  private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(x) * static_cast<size_t>(_height) + static_cast<size_t>(y);
    }

    int _width = 0;
    int _height = 0;
    std::vector<int32_t> _cells;
};

}  // namespace dg
