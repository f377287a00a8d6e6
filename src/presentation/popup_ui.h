#pragma once
#include "shell/popup_model.h"

namespace dg {

// The modal message widget; Show returns at once.
class PopupUI {
  public:
    static void Show(const PopupModel& model);
};

}  // namespace dg
