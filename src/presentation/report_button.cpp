/*
 * Hands click registration on to the press button and recolours button and icon for the reported
 * state. Without a button AddClick returns 0, an id that matches no callback.
 */
#include "presentation/report_button.h"

#include "platform/ui/image.h"
#include "services/colors.h"

namespace dg {

ClickEvent::Id ReportButton::AddClick(std::function<void()> callback) {
    return button ? button->onClick.Add(std::move(callback)) : 0;
}

void ReportButton::RemoveClick(ClickEvent::Id id) {
    if (button) button->onClick.Remove(id);
}

void ReportButton::SetAsReported(bool reported) {
    if (icon) icon->color = reported ? Color{} : Color{0, 0, 0, 1};
    if (button) button->SetColor(reported && Colors::colors ? Colors::colors->report : Color{});
}

}  // namespace dg
