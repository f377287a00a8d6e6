#include "presentation/popup_ui.h"

#include "platform/log.h"
#include "shell/assets.h"

namespace dg {

void PopupUI::Show(const PopupModel& model) {
    Log::Warning("popup: " + model.titleText + ": " + model.descriptionText);
}

}  // namespace dg
