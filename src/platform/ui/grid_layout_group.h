#pragma once
#include "platform/ui/layout_group.h"

namespace dg {

// Places the children in cells of one size, row by row from the top left.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    Vec2 PreferredSize(float ownWidth) const override;
    void Arrange(const Rect& ownRect) override;
    // Columns and rows for `count` children inside the given width.
    void GridShape(int count, float ownWidth, int& columns, int& rows) const;
};

}  // namespace dg
