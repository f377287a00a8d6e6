#include "editor/entity_option_view.h"

#include <utility>

#include "course/entity_info.h"
#include "editor/panel_colors.h"
#include "platform/node.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "presentation/press_button.h"

namespace dg {

void EntityOptionView::Setup(const EntityInfo& option, std::function<void()> onClick) {
    info = &option;
    nameText->text = option.name;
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
