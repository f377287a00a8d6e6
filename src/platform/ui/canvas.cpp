/*
 * Sizes a UI tree to the screen and draws it. UpdateLayout puts the pixel scale on the canvas node
 * and passes its rectangle down through LayoutNode, which stores each element's result in its
 * RectTransform. Submit then walks the same tree and fills a mesh from those stored rectangles, so
 * layout has to run first. InDrawOrder gives the order among the canvases of a scene.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_mesh.h"

namespace dg {

namespace {
constexpr float kMinScale = 1e-4f;

float Positive(float v) {
    return v > 1 ? v : 1;
}  // a side of at least one unit

}  // namespace

void Canvas::LayoutNode(Node& n, const Rect& parentRect) {
    if (!n.activeSelf() || n.destroyRequested()) return;
    UIParts parts = GetUIParts(n);
    Rect own;
    LayoutGroup* group = parts.layout && parts.layout->enabled() ? parts.layout : nullptr;
    if (parts.rect) {
        // FitSelf runs before Place, so that a size it sets counts in this pass.
        if (group) group->FitSelf(*parts.rect, parentRect);
        RectTransform::Placement p = parts.rect->Place(parentRect);
        n.localPosition.x = p.pivotInParent.x;
        n.localPosition.y = p.pivotInParent.y;
        own = p.rect;
        parts.rect->_laidOut = own;
    } else {
        // A node without a rect transform passes on its parent's area, expressed from its own
        // origin: a parent x of -50 and a local x of 20 give -70.
        own = {parentRect.x - n.localPosition.x, parentRect.y - n.localPosition.y, parentRect.width,
               parentRect.height};
    }
    // Arrange comes before the recursion because the children are placed from what it has set on
    // them.
    if (group) group->Arrange(own);
    for (auto& c : n.children()) LayoutNode(*c, own);
}

float Canvas::ComputeScale(Vec2 screen, Vec2 reference, CanvasScaleMode mode, float match,
                           float constant) {
    // Screens and references of zero or negative size count as one pixel.
    float sw = Positive(screen.x), sh = Positive(screen.y);
    float rw = Positive(reference.x), rh = Positive(reference.y);
    // For a 540x1920 screen and a 1080x1920 reference, kx is 0.5 and ky is 1: Expand gives 0.5,
    // Shrink 1, and an even match 2^-0.5, about 0.71.
    float kx = sw / rw, ky = sh / rh;
    float s = 1;
    switch (mode) {
        case CanvasScaleMode::ConstantPixelSize:
            s = constant;
            break;
        case CanvasScaleMode::MatchWidthOrHeight: {
            float m = Clamp01(match);
            s = std::exp2(Lerp(std::log2(kx), std::log2(ky), m));
            break;
        }
        case CanvasScaleMode::Expand:
            s = std::min(kx, ky);
            break;
        case CanvasScaleMode::Shrink:
            s = std::max(kx, ky);
            break;
    }
    // Also catches a NaN, infinite, zero or negative constantScale, so that rect can divide by the
    // result.
    return std::isfinite(s) && s > kMinScale ? s : kMinScale;
}

float Canvas::scaleFactor() const {
    return ComputeScale({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                        referenceResolution, scaleMode, matchWidthOrHeight, constantScale);
}

Rect Canvas::rect() const {
    float s = scaleFactor();
    // At 540x1920 with a scale of 0.5 the canvas is 1080x3840 units, taller than its 1080x1920
    // reference.
    return {0, 0, Positive(static_cast<float>(Screen::width())) / s,
            Positive(static_cast<float>(Screen::height())) / s};
}

Affine Canvas::pixelMatrix() const {
    float s = scaleFactor();
    return Affine::Compose({0, 0, 0}, 0, {s, s, 1});
}

void Canvas::UpdateLayout() {
    Node& n = node();
    float s = scaleFactor();
    n.localPosition = {0, 0, n.localPosition.z};
    n.localRotation = 0;
    n.localScale = {s, s, 1};
    Rect r = rect();
    if (auto* rt = n.GetBehaviour<RectTransform>()) rt->_laidOut = r;
    for (auto& c : n.children()) LayoutNode(*c, r);
}

void Canvas::Submit(DrawList& list) {
    UpdateLayout();
    {
        UIMesh mesh(list, sortingLayer, sortingOrder);
        WalkCanvas(*this, [&](const UIVisit& v) {
            // Alpha multiplies down the tree, so nothing below a fully faded node could show and
            // its children are skipped.
            if (v.alpha <= 0) return false;
            Graphic* g = v.parts.graphic;
            if (g && g->enabled()) {
                // An element outside the clip box is not drawn, but its children are still
                // visited, since they may lie elsewhere.
                bool visible = !v.clipped || v.clip.Overlaps(TransformBounds(v.toPixels, v.rect));
                if (visible) {
                    mesh.SetClip(v.clipped, v.clip);
                    mesh.SetMaterial(g->material.get());
                    g->Populate(mesh, v);
                }
            }
            return true;
        });
    }
    UIAtlas::Upload();
}

std::vector<Canvas*> Canvas::InDrawOrder(const Scene& scene) {
    std::vector<Canvas*> all;
    scene.canvases().FindIf([&](Behaviour* b) {
        if (b->isAlive() && b->enabled() && b->node().activeInHierarchy())
            all.push_back(static_cast<Canvas*>(b));
        return false;
    });
    // A stable sort keeps canvases with equal layer and order in the sequence the scene lists
    // them.
    std::stable_sort(all.begin(), all.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
    return all;
}

}  // namespace dg
