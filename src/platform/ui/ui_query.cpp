/*
 * Lists the texts and buttons showing on screen by walking the canvases in drawing order.
 * ForEachShown updates each layout, skips what is faded or clipped away and passes on the node
 * with its pixel box; the two collectors then pick out labels or Clickables.
 */
#include "platform/ui/ui_query.h"

#include "platform/scene.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/clickable.h"
#include "platform/ui/label.h"

namespace dg::UI {

namespace {
// Visits every drawn node that shows on screen.
template <class F>
void ForEachShown(const Scene& scene, F&& f) {
    for (Canvas* canvas : Canvas::InDrawOrder(scene)) {
        // The boxes below are computed from the layout, so it has to be current first.
        canvas->UpdateLayout();
        WalkCanvas(*canvas, [&](const UIVisit& v) {
            if (v.alpha <= 0.01f) return false;
            Rect box = TransformBounds(v.toPixels, v.rect);
            if (v.clipped) box = box.Intersect(v.clip);
            // An empty box counts as hidden only under a clip. A clipped-away node still returns
            // true, as a child may lie outside its parent's rectangle.
            bool shown = !v.clipped || (box.width > 0 && box.height > 0);
            if (shown) f(v, box);
            return true;
        });
    }
}

std::string CaptionOf(const Node& button) {
    std::vector<Label*> labels;
    button.GetBehavioursInChildren<Label>(labels);
    // The first enabled label with text gives the caption; with none it stays empty.
    for (Label* l : labels)
        if (l->enabled() && !l->text.empty()) return l->plainText();
    return {};
}
}  // namespace

std::vector<VisibleText> CollectVisibleTexts(const Scene& scene) {
    std::vector<VisibleText> out;
    ForEachShown(scene, [&](const UIVisit& v, const Rect& box) {
        auto* label = dynamic_cast<Label*>(v.parts.graphic);
        if (!label || !label->enabled() || label->text.empty() || label->color.a <= 0.01f) return;
        std::string plain = label->plainText();
        // A text made only of tags ends up empty here and is left out.
        if (!plain.empty()) out.push_back({plain, box, v.node});
    });
    return out;
}

std::vector<VisibleButton> CollectVisibleButtons(const Scene& scene) {
    std::vector<VisibleButton> out;
    ForEachShown(scene, [&](const UIVisit& v, const Rect& box) {
        for (auto& b : v.node->behaviours()) {
            auto* c = dynamic_cast<Clickable*>(b.get());
            if (!c || !b->isAlive()) continue;
            std::string caption = c->clickableCaption();
            if (caption.empty()) caption = CaptionOf(*v.node);
            // Disabled buttons are listed too, marked as such. The break after this keeps it to
            // one entry per node, from its first live Clickable.
            out.push_back({caption, box, b->enabled() && c->clickableEnabled(), v.node});
            break;
        }
    });
    return out;
}

}  // namespace dg::UI
