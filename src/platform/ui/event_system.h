#pragma once
#include <cstdint>

#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/ui/pointer_events.h"

namespace dg {

// Turns the pointer into UI events once per frame tick: enter and exit as
// the element under it changes, down on press, a drag once the pointer has
// moved dragThreshold pixels from where it was pressed, then up, click (when
// released on the pressed element without dragging) and end drag. The
// pointer is the first finger while one is down, else the mouse. Drags go
// to the nearest element, from the pressed one upward, that handles them; if
// that is not the pressed element itself, the pressed element gets its up
// event at once and no click follows. One per scene.
class EventSystem : public Behaviour {
  public:
    float dragThreshold = 10;  // pixels

    EventSystem() { _hooks = kFrameHook; }

    static EventSystem* current();  // of the current scene, or nullptr

    void OnFrame() override { Process(); }
    void Process();

    // Keyboard focus: the ISelect behaviour pressed last (input fields).
    Behaviour* selected() const { return _selected.get(); }
    void SetSelected(Behaviour* b);
    bool dragging() const { return _event.dragging; }
    Node* pressed() const { return _press.get(); }
    // The element under the pointer when this frame's events went out, so
    // that later code of the frame need not cast the ray again; false when
    // they have not gone out this frame.
    bool HitThisFrame(Node*& hit) const;

  private:
    struct Sample {
        bool valid = false;  // a pointer exists (a mouse, or a finger down)
        int id = -1;
        Vec2 position;
        bool down = false, held = false, up = false;
    };
    Sample Read();
    void Press(Node* hit);
    void MoveAndDrag();
    void Release(Node* hit);
    void Hover(Node* hit);

    PointerEvent _event;
    int _trackedFinger = -1;
    bool _pressing = false;
    bool _eligibleForClick = false;
    Vec2 _lastPosition;
    bool _hasLast = false;
    Ref<Node> _hover, _press, _click, _drag;
    Ref<Behaviour> _selected;
    int64_t _processedFrame = -1;
};

}  // namespace dg
