/*
 * Computes a grid's column and row counts, the size it needs, and where each child goes.
 * PreferredSize and Arrange both take their counts from GridShape, so the measured block and the
 * placed cells agree for the same width.
 */
#include "platform/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace dg {

void GridLayoutGroup::GridShape(int count, float ownWidth, int& columns, int& rows) const {
    // A constraintCount of zero or less counts as 1, which keeps the divisions below valid.
    int n = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = n;
            break;
        case Constraint::FixedRowCount:
            columns = std::max(1, (count + n - 1) / n);
            break;
        case Constraint::Flexible: {
            // One spacing is added because n cells have only n - 1 gaps. With width 320, cells of
            // 100, spacing 10 and no padding, 330 / 110 gives 3 columns; the small epsilon keeps
            // rounding error from losing the last one.
            float inner = ownWidth - padding.left - padding.right + spacing.x;
            float step = cellSize.x + spacing.x;
            float fit = step > 0 ? std::floor(inner / step + 1e-4f) : 1;
            columns =
                static_cast<int>(std::clamp(fit, 1.0f, static_cast<float>(std::max(1, count))));
            break;
        }
    }
    rows = count > 0 ? (count + columns - 1) / columns : 0;
    if (constraint == Constraint::FixedRowCount) rows = std::min(rows, n);
}

Vec2 GridLayoutGroup::PreferredSize(float ownWidth) const {
    int count = static_cast<int>(LayoutChildren().size());
    int columns = 1, rows = 0;
    GridShape(count, ownWidth, columns, rows);
    int shownColumns = std::min(columns, std::max(count, 1));
    float w = padding.left + padding.right + shownColumns * cellSize.x +
              std::max(0, shownColumns - 1) * spacing.x;
    float h = padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    return {w, h};
}

void GridLayoutGroup::Arrange(const Rect& own) {
    auto children = LayoutChildren();
    int count = static_cast<int>(children.size());
    int columns = 1, rows = 0;
    GridShape(count, own.width, columns, rows);
    // The needed size includes the padding, so the difference from the own size is the spare room
    // shared out by alignment.
    Vec2 need = PreferredSize(own.width);
    // The block of cells sits in the rectangle by the child alignment.
    float x0 = padding.left + (own.width - need.x) * AlignX(childAlignment);
    float y0 = padding.top + (own.height - need.y) * (1 - AlignY(childAlignment));
    for (int i = 0; i < count; ++i) {
        int col = i % columns, row = i / columns;
        Vec2 topLeft{x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y)};
        Place(*children[i], own, topLeft, cellSize);
    }
}

}  // namespace dg
