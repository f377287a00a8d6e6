/*
 * Turns anchors, pivot and sizes into rectangles by recursing up the parents to the nearest
 * canvas, and maps node space to pixels by multiplying matrices along the same path. Rectangles
 * come from the current fields, while the matrices use each node's local matrix, whose position
 * the layout pass writes, so after a field change the two agree again only once layout has run.
 */
#include "platform/ui/rect_transform.h"

#include "platform/node.h"
#include "platform/ui/canvas.h"

namespace dg {

// With a parent spanning x 0..800, anchors 0 and 1, pivot 0.5 and sizeDelta -20, the size is 780
// and the pivot lands at 400. The own-space rectangle starts at -390, so the edges fall at 10 and
// 790.
RectTransform::Placement RectTransform::Place(const Rect& parent) const {
    Vec2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vec2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    Vec2 size = hi - lo + sizeDelta;
    Vec2 reference{Lerp(lo.x, hi.x, pivot.x), Lerp(lo.y, hi.y, pivot.y)};
    Placement p;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    p.pivotInParent = reference + anchoredPosition;
    return p;
}

Rect RectTransform::rect() const {
    return NodeRect(node());
}

Rect RectTransform::screenRect() const {
    return TransformBounds(ScreenMatrix(node()), rect());
}

void RectTransform::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {-2 * inset, -2 * inset};
}

// Solves the size formula of Place for sizeDelta, so it holds only for the parent rectangle given:
// a 300 wide element stretched over 800 gets -500.
void RectTransform::SetSize(Vec2 size, const Rect& parent) {
    Vec2 span{(anchorMax.x - anchorMin.x) * parent.width,
              (anchorMax.y - anchorMin.y) * parent.height};
    sizeDelta = size - span;
}

Rect NodeRect(const Node& node) {
    if (auto* canvas = node.GetBehaviour<Canvas>()) return canvas->rect();
    const Node* parent = node.parent();
    Rect parentRect = parent ? NodeRect(*parent) : Rect{};
    if (auto* rt = node.GetBehaviour<RectTransform>()) return rt->Place(parentRect).rect;
    // A plain node passes its parent's rectangle on, seen from where it sits.
    return {parentRect.x - node.localPosition.x, parentRect.y - node.localPosition.y,
            parentRect.width, parentRect.height};
}

Affine ScreenMatrix(const Node& node) {
    Affine m;
    for (const Node* n = &node; n; n = n->parent()) {
        // The canvas matrix replaces the canvas node's own local matrix and everything above it.
        if (auto* canvas = n->GetBehaviour<Canvas>()) return canvas->pixelMatrix() * m;
        m = n->LocalMatrix() * m;
    }
    return m;  // not under a canvas: its world transform
}

Vec2 ScreenToLocal(const Node& node, Vec2 pixel) {
    return ScreenMatrix(node).Inverse().Apply(pixel);
}
Vec2 LocalToScreen(const Node& node, Vec2 local) {
    return ScreenMatrix(node).Apply(local);
}

}  // namespace dg
