#pragma once
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

// What the walk knows about a node when it reaches it.
struct UIVisit {
    const Node* node = nullptr;
    UIParts parts;
    Affine toPixels;  // the node's own space to screen pixels
    Rect rect;        // the node's rectangle in its own space
    float alpha = 1;  // product of the canvas groups above (and on) the node
    bool clipped = false;
    Rect clip;  // pixels, when clipped
    bool blocksRaycasts = true;
    float canvasScale = 1;  // pixels per canvas unit
};

namespace detail {
template <class F>
void WalkNode(const Node& n, const UIVisit& parent, F& visit) {
    if (!n.activeSelf() || n.destroyRequested()) return;
    UIVisit v;
    v.node = &n;
    v.parts = GetUIParts(n);
    v.toPixels = parent.toPixels * n.LocalMatrix();
    v.rect = v.parts.rect
                 ? v.parts.rect->laidOutRect()
                 : Rect{parent.rect.x - n.localPosition.x, parent.rect.y - n.localPosition.y,
                        parent.rect.width, parent.rect.height};
    v.alpha = parent.alpha;
    v.blocksRaycasts = parent.blocksRaycasts;
    if (v.parts.group) {
        v.alpha *= v.parts.group->alpha;
        v.blocksRaycasts = v.blocksRaycasts && v.parts.group->blocksRaycasts;
    }
    v.clipped = parent.clipped;
    v.clip = parent.clip;
    v.canvasScale = parent.canvasScale;
    if (!visit(v)) return;
    if (v.parts.clip && v.parts.clip->enabled()) {
        // Children are clipped to this node's rectangle (as a screen box).
        Rect box = TransformBounds(v.toPixels, v.rect);
        v.clip = v.clipped ? v.clip.Intersect(box) : box;
        v.clipped = true;
    }
    for (auto& c : n.children()) WalkNode(*c, v, visit);
}
}  // namespace detail

// Visits the canvas's subtree in draw order (the canvas node first). `visit`
// returns false to skip a node's children. Run after Canvas::UpdateLayout.
template <class F>
void WalkCanvas(const Canvas& canvas, F&& visit) {
    const Node& root = canvas.node();
    UIVisit v;
    v.node = &root;
    v.parts = GetUIParts(root);
    v.toPixels = canvas.pixelMatrix();
    v.rect = canvas.rect();
    v.canvasScale = canvas.scaleFactor();
    if (v.parts.group) {
        v.alpha = v.parts.group->alpha;
        v.blocksRaycasts = v.parts.group->blocksRaycasts;
    }
    if (!visit(v)) return;
    for (auto& c : root.children()) detail::WalkNode(*c, v, visit);
}

}  // namespace dg
