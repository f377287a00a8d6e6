#pragma once
#include <functional>
#include <string>

namespace dg {

// A request for the modal message with one, two or three buttons.
struct PopupModel {
    static void Noop() {}

    std::string titleText;
    std::string descriptionText;
    bool hasLeftButton = false;  // one-button popups use the right button
    std::string leftButtonText;
    std::string rightButtonText;
    std::function<void()> leftButtonAction = Noop;
    std::function<void()> rightButtonAction = Noop;
    // A third choice between the two (with the left one).
    bool hasMiddleButton = false;
    std::string middleButtonText;
    std::function<void()> middleButtonAction = Noop;
};

}  // namespace dg
