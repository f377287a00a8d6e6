#pragma once
#include "platform/ui/layout_group.h"

namespace dg {

// Stacks the children from the top, one under another.
class VerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    // Children take the full inner width (else they keep their own width).
    bool controlChildWidth = true;
    // Children take their preferred height (else they keep their own height).
    bool controlChildHeight = false;

    Vec2 PreferredSize(float ownWidth) const override;
    void Arrange(const Rect& ownRect) override;

  private:
    float ChildWidth(const RectTransform& child, float innerWidth) const;
    float ChildHeight(const RectTransform& child, float width) const;
};

}  // namespace dg
