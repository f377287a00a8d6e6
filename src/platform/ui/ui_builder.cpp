/*
 * Builds nodes with their UI behaviours attached and returns pointers to those behaviours for
 * further setup. The element helpers rest on two bases: CreateRect for a box of fixed size around
 * one anchor point, and CreateStretched for a box tied to its parent's edges. The scroll view
 * nests three nodes, root, viewport and content, and links them at the end.
 */
#include "platform/ui/ui_builder.h"

#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace dg::UI {

Canvas* CreateCanvas(Scene& scene, Node* parent, Vec2 reference) {
    Node* n = scene.CreateNode("Canvas", parent);
    Canvas* c = n->AddBehaviour<Canvas>();
    c->referenceResolution = reference;
    return c;
}

RectTransform* CreateRect(Node& parent, const std::string& name, Vec2 anchor, Vec2 position,
                          Vec2 size) {
    Node* n = parent.scene().CreateNode(name, &parent);
    auto* rt = n->AddBehaviour<RectTransform>();
    // With both anchors on the same point, sizeDelta is the full size and does not follow the
    // parent.
    rt->SetAnchors(anchor, anchor);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

RectTransform* CreateStretched(Node& parent, const std::string& name, float inset) {
    Node* n = parent.scene().CreateNode(name, &parent);
    auto* rt = n->AddBehaviour<RectTransform>();
    rt->Stretch(inset);
    return rt;
}

Image* CreateImage(Node& parent, const std::string& name, const std::string& sprite, Color color,
                   Vec2 position, Vec2 size) {
    // The anchor is the parent's centre, so a position of zero centres the picture.
    RectTransform* rt = CreateRect(parent, name, {0.5f, 0.5f}, position, size);
    Image* img = rt->node().AddBehaviour<Image>(sprite, color);
    return img;
}

Label* CreateLabel(Node& parent, const std::string& name, const std::string& text, float fontSize) {
    RectTransform* rt = CreateStretched(parent, name);
    return rt->node().AddBehaviour<Label>(text, fontSize);
}

ScrollView CreateScrollView(Node& parent, const std::string& name, bool vertical) {
    ScrollView v;
    RectTransform* root = CreateStretched(parent, name);
    v.scroll = root->node().AddBehaviour<ScrollRect>();
    v.scroll->vertical = vertical;
    v.scroll->horizontal = !vertical;
    v.viewport = CreateStretched(root->node(), "Viewport");
    v.viewport->node().AddBehaviour<RectClip>();
    // The viewport takes the hits, so a drag on empty space scrolls too.
    v.viewport->node().AddBehaviour<Image>("", Color{1, 1, 1, 0});
    // Built by hand, because the content stretches along one axis only, which neither base helper
    // offers.
    Node* content = parent.scene().CreateNode("Content", &v.viewport->node());
    v.content = content->AddBehaviour<RectTransform>();
    // Anchored along the whole top edge with the pivot on it, so added height extends downward and
    // the top stays put. Zero sizeDelta means full width and no height yet.
    if (vertical) {
        v.content->SetAnchors({0, 1}, {1, 1});
        v.content->pivot = {0.5f, 1};
        v.content->sizeDelta = {0, 0};
    } else {
        // The same idea turned on its side: tied to the left edge at full height, growing to the
        // right from no width.
        v.content->SetAnchors({0, 0}, {0, 1});
        v.content->pivot = {0, 0.5f};
        v.content->sizeDelta = {0, 0};
    }
    v.scroll->content = Ref<RectTransform>(v.content);
    v.scroll->viewport = Ref<RectTransform>(v.viewport);
    return v;
}

}  // namespace dg::UI
