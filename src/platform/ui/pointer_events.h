#pragma once
#include "platform/math.h"
#include "platform/node.h"

namespace dg {

// One pointer (the mouse, or the first finger on the screen) as the event
// system saw it this frame. Positions are screen pixels, bottom-left origin.
struct PointerEvent {
    int pointerId = -1;  // -1: the mouse; otherwise the finger id
    Vec2 position;
    Vec2 delta;  // since the previous frame
    Vec2 pressPosition;
    Vec2 scrollDelta;  // mouse wheel, y > 0 up
    bool dragging = false;
    Node* pressed = nullptr;  // the element that took the press, if any
    Node* hit = nullptr;      // the element under the pointer now, if any
};

// Handler interfaces: a behaviour implements those it cares about. Events
// go to the nearest element, from the one hit up through its ancestors, that
// has a handler of the kind.
class IPointerEnter {
  public:
    virtual ~IPointerEnter() = default;
    virtual void OnPointerEnter(PointerEvent& e) = 0;
};
class IPointerExit {
  public:
    virtual ~IPointerExit() = default;
    virtual void OnPointerExit(PointerEvent& e) = 0;
};
class IPointerDown {
  public:
    virtual ~IPointerDown() = default;
    virtual void OnPointerDown(PointerEvent& e) = 0;
};
// Sent to the element that took the press, wherever the pointer is released.
class IPointerUp {
  public:
    virtual ~IPointerUp() = default;
    virtual void OnPointerUp(PointerEvent& e) = 0;
};
// Press and release on the same element without a drag in between.
class IPointerClick {
  public:
    virtual ~IPointerClick() = default;
    virtual void OnPointerClick(PointerEvent& e) = 0;
};
// On press, to the element that would take a drag (a scroll view stops gliding).
class IInitializePotentialDrag {
  public:
    virtual ~IInitializePotentialDrag() = default;
    virtual void OnInitializePotentialDrag(PointerEvent& e) = 0;
};
class IBeginDrag {
  public:
    virtual ~IBeginDrag() = default;
    virtual void OnBeginDrag(PointerEvent& e) = 0;
};
class IDrag {
  public:
    virtual ~IDrag() = default;
    virtual void OnDrag(PointerEvent& e) = 0;
};
class IEndDrag {
  public:
    virtual ~IEndDrag() = default;
    virtual void OnEndDrag(PointerEvent& e) = 0;
};
class IScroll {
  public:
    virtual ~IScroll() = default;
    virtual void OnScroll(PointerEvent& e) = 0;
};
// Keyboard focus (input fields): the element pressed last is selected.
class ISelect {
  public:
    virtual ~ISelect() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

// The first live, enabled behaviour of `node` implementing H.
template <class H>
H* HandlerOn(const Node& node) {
    for (auto& b : node.behaviours())
        if (auto* h = dynamic_cast<H*>(b.get()); h && b->enabled() && b->isAlive()) return h;
    return nullptr;
}

// The nearest node from `from` up through its ancestors with a handler H.
template <class H>
Node* FindHandlerNode(Node* from) {
    for (Node* n = from; n; n = n->parent())
        if (HandlerOn<H>(*n)) return n;
    return nullptr;
}

// Calls `call(handler)` on every live, enabled behaviour of `node` implementing H.
template <class H, class F>
bool Execute(Node* node, F&& call) {
    if (!node || node->destroyRequested()) return false;
    bool any = false;
    // Handlers may add behaviours: walk by index over the ones there now.
    size_t count = node->behaviours().size();
    for (size_t i = 0; i < count && i < node->behaviours().size(); ++i) {
        Behaviour* b = node->behaviours()[i].get();
        if (auto* h = dynamic_cast<H*>(b); h && b->enabled() && b->isAlive()) {
            call(*h);
            any = true;
        }
    }
    return any;
}

// Passes a drag on to every handler of the same kind on the ancestors of
// `from` (not on `from` itself), up to the root: a button inside a list hands
// its drags to the list, which scrolls.
void ForwardBeginDrag(const Node& from, PointerEvent& e);
void ForwardDrag(const Node& from, PointerEvent& e);
void ForwardEndDrag(const Node& from, PointerEvent& e);

}  // namespace dg
