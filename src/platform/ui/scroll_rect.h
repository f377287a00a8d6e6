#pragma once
#include "platform/ref.h"
#include "platform/signal.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class RectTransform;

// A scroll view: dragging moves `content` inside `viewport` (the node's own
// rectangle when none is set). After a drag the content glides on and slows
// down; at the ends it springs back (Elastic) or stops (Clamped). Add a
// RectClip to the viewport to hide what lies outside it (UI::CreateScrollView
// does).
class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDrag,
                   public IBeginDrag,
                   public IDrag,
                   public IEndDrag,
                   public IScroll {
  public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    Movement movementType = Movement::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 40;     // canvas units per wheel step
    Vec2 velocity;                    // canvas units per second

    // Raised with normalizedPosition whenever the content moves.
    Signal<Vec2> onValueChanged;

    ScrollRect() : UIBehaviour(UIRole::Other, kLateHook) {}

    // 0 at the left / bottom end, 1 at the right / top end, per axis.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return _dragging; }

    void OnInitializePotentialDrag(PointerEvent& e) override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnScroll(PointerEvent& e) override;
    void OnLateFrame() override;

    // Content and view bounds in the viewport's own space.
    Rect viewBounds() const;
    Rect contentBounds() const;

  private:
    RectTransform* Content() const { return content.get(); }
    const Node& ViewNode() const;
    Vec2 Offset(Vec2 delta) const;  // how far the content would be past its ends
    void SetContentPosition(Vec2 p);
    void NotifyIfMoved();

    bool _dragging = false;
    Vec2 _pointerStart;  // viewport space
    Vec2 _contentStart;
    Vec2 _previousContent;
    bool _hasPrevious = false;
    Vec2 _lastNotified{-1e30f, -1e30f};
};

}  // namespace dg
