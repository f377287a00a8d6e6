/*
 * Supplies what layout groups share: choosing the children, placing them, fitting the group to its
 * content and asking a child for its size. A group's PreferredSize feeds both FitSelf and
 * PreferredChildSize, so nested groups can be measured from the inside out.
 */
#include "platform/ui/layout_group.h"

#include "platform/node.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rect_transform.h"

namespace dg {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& c : node().children()) {
        if (!c->activeSelf() || c->destroyRequested()) continue;
        auto* rt = c->GetBehaviour<RectTransform>();
        if (!rt) continue;
        if (auto* e = c->GetBehaviour<LayoutElement>(); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

void LayoutGroup::Place(RectTransform& child, const Rect& own, Vec2 topLeft, Vec2 size) {
    (void)own;
    // Anchors measure y upwards while topLeft runs down, hence the minus signs. A topLeft of (10,
    // 20), size (100, 50) and centred pivot give (60, -45).
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    child.anchoredPosition = {topLeft.x + child.pivot.x * size.x,
                              -topLeft.y - (1 - child.pivot.y) * size.y};
}

void LayoutGroup::FitSelf(RectTransform& self, const Rect& parentRect) const {
    if (!fitWidth && !fitHeight) return;
    // Read before either axis changes, so both wanted sizes are computed from the current width.
    float width = self.Place(parentRect).rect.width;
    Vec2 want = PreferredSize(width);
    Vec2 span{(self.anchorMax.x - self.anchorMin.x) * parentRect.width,
              (self.anchorMax.y - self.anchorMin.y) * parentRect.height};
    // sizeDelta is added to the anchors' span: stretched across a parent of 300, a wanted width of
    // 200 needs -100.
    if (fitWidth) self.sizeDelta.x = want.x - span.x;
    if (fitHeight) self.sizeDelta.y = want.y - span.y;
}

// An explicit LayoutElement size wins, then an enabled group, then a label, and last the child's
// own sizeDelta.
float PreferredChildSize(const RectTransform& child, int axis, float width) {
    const Node& n = child.node();
    if (auto* e = n.GetBehaviour<LayoutElement>()) {
        float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (v >= 0) return v;
    }
    if (auto* g = n.GetBehaviour<LayoutGroup>(); g && g->enabled()) {
        Vec2 p = g->PreferredSize(width);
        return axis == 0 ? p.x : p.y;
    }
    if (auto* l = n.GetBehaviour<Label>())
        return axis == 0 ? l->preferredWidth() : l->PreferredHeightForWidth(width);
    return axis == 0 ? child.sizeDelta.x : child.sizeDelta.y;
}

}  // namespace dg
