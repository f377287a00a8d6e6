#pragma once
#include <functional>

#include "platform/behaviour.h"
#include "presentation/press_button.h"

namespace dg {

class Image;

// The report toggle of a rating.
class ReportButton : public Behaviour {
  public:
    Image* icon = nullptr;
    PressButton* button = nullptr;

    ReportButton() { _hooks = 0; }

    // The click event is the press button's own.
    ClickEvent::Id AddClick(std::function<void()> callback);
    void RemoveClick(ClickEvent::Id id);

    void SetAsReported(bool reported);
};

}  // namespace dg
