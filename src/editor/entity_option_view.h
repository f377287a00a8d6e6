#pragma once
#include <functional>
#include <string>

#include "platform/behaviour.h"

namespace dg {

class EntityInfo;
class Graphic;
class Image;
class Label;
class PressButton;

// Marks the root of a palette option; the option's logic is its view.
class EntityOption : public Behaviour {
  public:
    EntityOption() { _hooks = 0; }
};

// One tile of the editor's palette: a swatch of the ground kind or the
// object's icon, its name, and the count of a capped piece.
class EntityOptionView : public Behaviour {
  public:
    PressButton* button = nullptr;
    Image* topImage = nullptr;  // the button's face
    Label* nameText = nullptr;
    Graphic* materialGraphic = nullptr;
    Graphic* materialBorderGraphic = nullptr;
    Image* iconImage = nullptr;
    // How many of a capped piece the course holds ("12 / 50"); hidden when empty.
    Label* capText = nullptr;
    const EntityInfo* info = nullptr;

    EntityOptionView() { _hooks = 0; }

    void Setup(const EntityInfo& option, std::function<void()> onClick);
    void ShowAsSelected();
    void ShowAsDeselected();
    void SetCapText(const std::string& text);

  private:
    void FitName();
};

}  // namespace dg
