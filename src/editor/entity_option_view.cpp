#include "editor/entity_option_view.h"

#include <algorithm>
#include <utility>

#include "course/entity_info.h"
#include "editor/panel_colors.h"
#include "platform/node.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/press_button.h"

namespace dg {

namespace {
constexpr float NAME_SIZE = 19;
constexpr float SMALLEST_NAME_SIZE = 12;

// The widest word of the label's text at its current size.
float WidestWord(Label& label, const std::string& text) {
    float widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        label.text = text.substr(start, end - start);
        widest = std::max(widest, label.preferredWidth());
        start = end + 1;
    }
    label.text = text;
    return widest;
}
}  // namespace

// Long names ("left turning clamp") rather take two lines than shrink far,
// and no word is cut at the tile's edge.
void EntityOptionView::FitName() {
    const std::string text = nameText->text;
    const Rect box = NodeRect(nameText->node());
    auto fits = [&](float size, bool wrap) {
        nameText->fontSize = size;
        nameText->wrap = wrap;
        if (!wrap) return nameText->preferredWidth() <= box.width;
        // Two lines at most: three would crowd the swatch.
        const float height = nameText->PreferredHeightForWidth(box.width);
        return height <= box.height && height <= 2.5f * size &&
               WidestWord(*nameText, text) <= box.width;
    };
    for (float size = NAME_SIZE; size >= NAME_SIZE - 3; size -= 1)
        if (fits(size, false)) return;
    for (float size = NAME_SIZE - 1; size >= SMALLEST_NAME_SIZE + 1; size -= 1)
        if (fits(size, true)) return;
    for (float size = NAME_SIZE - 4; size > SMALLEST_NAME_SIZE; size -= 1)
        if (fits(size, false)) return;
    fits(SMALLEST_NAME_SIZE, true);
}

void EntityOptionView::Setup(const EntityInfo& option, std::function<void()> onClick) {
    info = &option;
    nameText->text = option.name;
    FitName();
    button->onClick.Add(std::move(onClick));

    // A bordered ground shows its rim colour around its fill.
    const auto* terrain = dynamic_cast<const TerrainEntityInfo*>(&option);
    const bool bordered = terrain && terrain->border;
    materialGraphic->color = bordered ? option.borderColor : option.color;
    materialBorderGraphic->color = option.color;

    const bool hasIcon = !option.icon.empty();
    iconImage->node().SetActive(hasIcon);
    if (hasIcon) {
        iconImage->sprite = option.icon.name;
        iconImage->color = option.iconColor;
    }
    materialGraphic->node().SetActive(!hasIcon);
    materialBorderGraphic->node().SetActive(!hasIcon && bordered);
    SetCapText("");
}

void EntityOptionView::ShowAsSelected() {
    button->SetColor(PanelColors().selected);
}

void EntityOptionView::ShowAsDeselected() {
    button->SetColor(PanelColors().deselected);
}

void EntityOptionView::SetCapText(const std::string& text) {
    if (!capText) return;
    capText->text = text;
    // The chip behind the count goes with it.
    capText->node().parent()->SetActive(!text.empty());
}

}  // namespace dg
