/*
 * Tints a rating icon with the like or dislike colour when chosen, and with the default Color
 * otherwise.
 */
#include "presentation/rate_button.h"

#include "platform/ui/image.h"
#include "services/colors.h"

namespace dg {

void RateButton::SetValue(bool value) {
    if (!icon) return;
    Color chosen =
        Colors::colors ? (positive ? Colors::colors->like : Colors::colors->dislike) : Color{};
    icon->color = value ? chosen : Color{};
}

}  // namespace dg
