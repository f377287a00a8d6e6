#include "presentation/button_builder.h"

#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/press_button.h"

namespace dg {

PressButton* CreatePressButton(Node& parent, const std::string& name, Vec2 anchor, Vec2 position,
                               const ButtonStyle& style) {
    const float depth = PressButton::OFFSET * style.depthFactor;
    RectTransform* root =
        UI::CreateRect(parent, name, anchor, position, {style.size.x, style.size.y + depth});
    // The root takes the hits (transparent), so the whole tile answers.
    root->node().AddBehaviour<Image>("", Color{1, 1, 1, 0});
    // A depth past 1 raises the face above the root by the difference (the
    // press button adds it when it starts): this strip above the root takes
    // the hits there, so every part of the drawn face answers, up or down.
    if (float above = (style.depthFactor - 1) * PressButton::OFFSET; above > 0) {
        Node* reach = parent.scene().CreateNode("Reach", &root->node());
        auto* rt = reach->AddBehaviour<RectTransform>();
        rt->SetAnchors({0, 1}, {1, 1});
        rt->pivot = {0.5f, 0};
        rt->sizeDelta = {0, above};
        reach->AddBehaviour<Image>("", Color{1, 1, 1, 0});
    }

    // A soft drop shadow a little below, the darker underside the face sinks onto, the face.
    RectTransform* soft = UI::CreateRect(root->node(), "Soft", {0.5f, 0}, {0, -6}, style.size);
    soft->pivot = {0.5f, 0};
    auto* softImage = soft->node().AddBehaviour<Image>("button_shadow", Color{});
    softImage->type = ImageType::Sliced;
    softImage->raycastTarget = false;
    RectTransform* shadow = UI::CreateRect(root->node(), "Shadow", {0.5f, 0}, {}, style.size);
    shadow->pivot = {0.5f, 0};
    auto* underImage = shadow->node().AddBehaviour<Image>("button_face", Color{});
    underImage->type = ImageType::Sliced;
    underImage->raycastTarget = false;

    RectTransform* top = UI::CreateRect(root->node(), "Top", {0.5f, 0}, {0, depth}, style.size);
    top->pivot = {0.5f, 0};
    auto* face = top->node().AddBehaviour<Image>("button_face", Color{});
    face->type = ImageType::Sliced;
    face->raycastTarget = false;
    top->node().AddBehaviour<RectClip>();

    auto* button = root->node().AddBehaviour<PressButton>();
    button->depthFactor = style.depthFactor;
    button->topRect = top;
    button->topGraphic = face;
    button->shadowRect = shadow;
    button->shadowGraphic = underImage;
    button->clip = style.clip;

    float textLeft = 0;
    if (!style.icon.empty()) {
        float x = style.caption.empty() ? 0 : -style.size.x / 2 + style.iconSize / 2 + 28;
        Image* icon = UI::CreateImage(top->node(), "Icon", style.icon, style.iconColor, {x, 0},
                                      {style.iconSize, style.iconSize});
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        if (!style.caption.empty()) textLeft = style.iconSize + 28;
    }
    if (!style.caption.empty()) {
        // The caption hangs from the top of the face and sits on its bottom
        // edge; pressing lengthens it by the press depth, so it sinks with the face.
        RectTransform* rt = UI::CreateRect(root->node(), "Text", {0.5f, 1}, {textLeft / 2, 0},
                                           {style.size.x - textLeft - 24, 0});
        rt->pivot = {0.5f, 1};
        auto* label = rt->node().AddBehaviour<Label>(style.caption, style.fontSize, true);
        label->alignment = Alignment::LowerCenter;
        label->color = style.textColor;
        label->wrap = false;
        // Glyph boxes keep room for descenders below the baseline: lift the
        // caption so its capitals sit in the middle.
        rt->sizeDelta.y = style.size.y / 2 + label->lineHeight() / 2 - 0.3f * style.fontSize;
        button->text = label;
    }
    button->SetColor(style.color);
    return button;
}

}  // namespace dg
