/*
 * Finds the UI nodes under a pixel by testing each canvas's graphics against it. HitsOf collects
 * one canvas's hits, RaycastAll joins them from the top canvas down, and the remaining functions
 * only ask for the first hit or whether there is one.
 */
#include "platform/ui/ui_raycast.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"

namespace dg::UI {

namespace {
void HitsOf(Canvas& canvas, Vec2 pixel, std::vector<Node*>& out) {
    canvas.UpdateLayout();
    size_t first = out.size();
    WalkCanvas(canvas, [&](const UIVisit& v) {
        if (!v.blocksRaycasts) return false;
        Graphic* g = v.parts.graphic;
        // The clip is compared in pixels, but the rectangle in the element's own space, so rotated
        // or scaled elements are hit by their true shape.
        if (g && g->enabled() && g->raycastTarget && (!v.clipped || v.clip.Contains(pixel)) &&
            v.rect.Contains(v.toPixels.Inverse().Apply(pixel)))
            out.push_back(const_cast<Node*>(v.node));
        return true;
    });
    // The walk runs in drawing order, so A drawn before B becomes B, A. Only this canvas's part is
    // reversed; hits from canvases above stay in front.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}
}  // namespace

std::vector<Node*> RaycastAll(Vec2 pixel, const Scene* scene) {
    std::vector<Node*> out;
    if (!scene) scene = Scene::Current();
    if (!scene) return out;
    auto canvases = Canvas::InDrawOrder(*scene);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) HitsOf(**it, pixel, out);
    return out;
}

Node* Raycast(Vec2 pixel, const Scene* scene) {
    auto hits = RaycastAll(pixel, scene);
    return hits.empty() ? nullptr : hits.front();
}

bool IsPointerOverUI(Vec2 pixel) {
    return Raycast(pixel) != nullptr;
}

bool IsTouchOverUI(int touchIndex) {
    if (touchIndex < 0 || touchIndex >= Input::touchCount()) return false;
    return IsPointerOverUI(Input::GetTouch(touchIndex).position);
}

bool IsPointerOverUI() {
    // While a finger is down the mouse is not consulted, even if the touch misses the UI.
    if (Input::touchCount() > 0) return IsTouchOverUI(0);
    return Input::mousePresent() && IsPointerOverUI(Input::mousePosition());
}

}  // namespace dg::UI
