#pragma once
#include <functional>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {

// What the start and finish controls need of a button: a node to show or
// hide and a click callback. The game's press button can take this place.
class IClickable {
  public:
    virtual ~IClickable() = default;
    virtual Node& buttonNode() const = 0;
    virtual void SetOnClick(std::function<void()> onClick) = 0;
};

// An arrow drawn in the world that reacts to a press of the pointer on its
// square (mouse or touch), seen through the main camera.
class ArrowButton : public Behaviour, public IClickable {
  public:
    ArrowButton() { _hooks = kFrameHook; }

    Vec2 size{2, 2};  // local extent of the pressable square

    Node& buttonNode() const override { return node(); }
    void SetOnClick(std::function<void()> onClick) override { _onClick = std::move(onClick); }
    void Click() {
        if (_onClick) _onClick();
    }
    // Whether a world point lies on the button.
    bool Hits(Vec2 world) const;

    void OnFrame() override;

  private:
    std::function<void()> _onClick;
};

// The four arrows around a start or finish, shown in the editor only.
class PositionControl : public Behaviour {
  public:
    PositionControl() { _hooks = 0; }
    IClickable* upButton = nullptr;
    IClickable* leftButton = nullptr;
    IClickable* downButton = nullptr;
    IClickable* rightButton = nullptr;
};

// Marks the start and finish objects; `control` holds their arrows.
class Positionable : public Behaviour {
  public:
    Positionable() { _hooks = 0; }
    PositionControl* control = nullptr;
};

}  // namespace dg
