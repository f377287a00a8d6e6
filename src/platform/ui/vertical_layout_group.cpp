/*
 * Measures and places a column of children. Arrange takes the total height from PreferredSize at
 * the group's own width, and both go through ChildWidth and ChildHeight, so the measured stack and
 * the placed one agree. A child's width is settled before its height, since the preferred height
 * is asked for at that width.
 */
#include "platform/ui/vertical_layout_group.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace dg {

float VerticalLayoutGroup::ChildWidth(const RectTransform& child, float inner) const {
    return controlChildWidth ? inner : child.sizeDelta.x;
}

float VerticalLayoutGroup::ChildHeight(const RectTransform& child, float width) const {
    return controlChildHeight ? PreferredChildSize(child, 1, width) : child.sizeDelta.y;
}

Vec2 VerticalLayoutGroup::PreferredSize(float ownWidth) const {
    float inner = std::max(0.0f, ownWidth - padding.left - padding.right);
    float height = padding.top + padding.bottom, width = 0;
    auto children = LayoutChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        float w = controlChildWidth ? inner : PreferredChildSize(*children[i], 0, inner);
        width = std::max(width, w);
        height += ChildHeight(*children[i], ChildWidth(*children[i], inner));
        // Spacing goes between children only: three of height 20 with spacing 5 take 70 plus the
        // padding.
        if (i > 0) height += spacing;
    }
    return {width + padding.left + padding.right, height};
}

void VerticalLayoutGroup::Arrange(const Rect& own) {
    float inner = std::max(0.0f, own.width - padding.left - padding.right);
    auto children = LayoutChildren();
    // With 100 available, a total of 70 and an AlignY of 0.5, the stack starts 15 below the top
    // padding.
    float total = PreferredSize(own.width).y;
    // Leftover height moves the whole stack by the vertical alignment.
    float y = padding.top + (own.height - total) * (1 - AlignY(childAlignment));
    if (fitHeight) y = padding.top;
    for (RectTransform* c : children) {
        float w = ChildWidth(*c, inner);
        float h = ChildHeight(*c, w);
        float x = padding.left + (inner - w) * AlignX(childAlignment);
        Place(*c, own, {x, y}, {w, h});
        y += h + spacing;
    }
}

}  // namespace dg
