/*
 * Drives UI events from one pointer sample per frame. Process reads the sample, casts a ray,
 * stores the result in the shared _event, then runs press, drag, release, hover and scroll in that
 * order. Press records which nodes will take the up, click and drag events, and the later steps
 * use those records instead of searching again. Handlers run in the middle of these steps, so
 * nodes are held as Ref and fetched again after callbacks.
 */
#include "platform/ui/event_system.h"

#include <vector>

#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/ui_raycast.h"

namespace dg {

namespace {
// Nodes from `n` up to the root.
std::vector<Node*> Chain(Node* n) {
    // A null start gives an empty chain, so Hover(nullptr) exits everything and enters nothing.
    std::vector<Node*> out;
    for (; n; n = n->parent()) out.push_back(n);
    return out;
}

bool Contains(const std::vector<Node*>& v, const Node* n) {
    for (Node* x : v)
        if (x == n) return true;
    return false;
}
}  // namespace

EventSystem* EventSystem::current() {
    Scene* s = Scene::Current();
    return s ? s->FindFirst<EventSystem>() : nullptr;
}

void EventSystem::SetSelected(Behaviour* b) {
    Behaviour* old = _selected.get();
    if (old == b) return;
    // Stored before the callbacks, so selected() already gives the new behaviour inside
    // OnDeselect.
    _selected = Ref<Behaviour>(b);
    if (auto* s = dynamic_cast<ISelect*>(old)) s->OnDeselect();
    if (auto* s = dynamic_cast<ISelect*>(b)) s->OnSelect();
}

// Follows one finger from its Began phase until it ends, and turns to the mouse only when there
// are no touches. A finger that was already down is not picked up later, as only Began starts
// tracking.
EventSystem::Sample EventSystem::Read() {
    Sample s;
    const auto& touches = Input::touches();
    if (_trackedFinger < 0 && !touches.empty()) {
        for (const Touch& t : touches)
            if (t.phase == TouchPhase::Began) {
                _trackedFinger = t.fingerId;
                break;
            }
    }
    if (_trackedFinger >= 0) {
        for (const Touch& t : touches) {
            if (t.fingerId != _trackedFinger) continue;
            s.valid = true;
            s.id = t.fingerId;
            s.position = t.position;
            s.down = t.phase == TouchPhase::Began;
            s.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            s.held = !s.up;
            if (s.up) _trackedFinger = -1;
            return s;
        }
        // The finger vanished without an end: release where it was last seen.
        _trackedFinger = -1;
        // Reports an up only if a press is open; otherwise the sample stays invalid.
        s.valid = _pressing;
        s.id = _event.pointerId;
        s.position = _lastPosition;
        s.up = _pressing;
        return s;
    }
    if (!touches.empty()) return s;  // other fingers: not ours
    // An open press keeps the sample valid without a mouse, so that Process still reaches Release.
    s.valid = Input::mousePresent() || _pressing;
    s.id = -1;
    s.position = Input::mousePosition();
    s.down = Input::GetMouseButtonDown(kMouseLeft);
    s.up = Input::GetMouseButtonUp(kMouseLeft);
    s.held = Input::GetMouseButton(kMouseLeft);
    return s;
}

// True with a null hit means the ray was cast, or there was no pointer, and nothing was found.
bool EventSystem::HitThisFrame(Node*& hit) const {
    if (_processedFrame != GameClock::FrameCount()) return false;
    hit = _event.hit;
    return true;
}

void EventSystem::Process() {
    Sample s = Read();
    _processedFrame = GameClock::FrameCount();
    if (!s.valid) {
        _event.hit = nullptr;
        Hover(nullptr);
        _hasLast = false;
        return;
    }
    Node* hit = UI::Raycast(s.position, &scene());
    _event.pointerId = s.id;
    // Zero on the pointer's first frame, as there is no earlier position to subtract.
    _event.delta = _hasLast ? s.position - _lastPosition : Vec2{};
    _event.position = s.position;
    _event.hit = hit;
    _event.scrollDelta = s.id < 0 ? Input::mouseScrollDelta() : Vec2{};
    _lastPosition = s.position;
    _hasLast = true;

    // The three checks run in sequence, so a mouse button pressed and released within one frame
    // still gives down, up and click.
    if (s.down && !_pressing) Press(hit);
    if (_pressing) MoveAndDrag();
    if (_pressing && (s.up || !s.held)) Release(hit);
    // A finger that lifts leaves the UI; a mouse keeps hovering.
    Hover(s.id >= 0 && !s.held ? nullptr : hit);
    if (_event.scrollDelta.SqrLength() > 0)
        if (Node* target = FindHandlerNode<IScroll>(hit))
            Execute<IScroll>(target, [&](IScroll& h) { h.OnScroll(_event); });
    // The next touch may land far away. After a lift at (100, 100) and a touch at (500, 300), the
    // delta is zero, not (400, 200).
    if (s.id >= 0 && !s.held) _hasLast = false;
}

void EventSystem::Press(Node* hit) {
    _pressing = true;
    _eligibleForClick = true;
    _event.dragging = false;
    _event.pressPosition = _event.position;
    _event.delta = {};
    // Make sure the element under the pointer has seen it arrive (touch).
    Hover(hit);
    Node* press = FindHandlerNode<IPointerDown>(hit);
    Node* click = FindHandlerNode<IPointerClick>(hit);
    // An element that handles only clicks still counts as the pressed one.
    if (!press) press = click;
    _press = Ref<Node>(press);
    _click = Ref<Node>(click);
    _drag = Ref<Node>(FindHandlerNode<IDrag>(hit));
    _event.pressed = press;

    Behaviour* select = nullptr;
    for (Node* n = hit; n && !select; n = n->parent())
        for (auto& b : n->behaviours())
            if (dynamic_cast<ISelect*>(b.get()) && b->enabled() && b->isAlive()) {
                select = b.get();
                break;
            }
    // Pressing where no ancestor can be selected passes null and clears the focus.
    SetSelected(select);

    if (Node* init = FindHandlerNode<IInitializePotentialDrag>(hit))
        Execute<IInitializePotentialDrag>(
            init, [&](IInitializePotentialDrag& h) { h.OnInitializePotentialDrag(_event); });
    if (press) Execute<IPointerDown>(press, [&](IPointerDown& h) { h.OnPointerDown(_event); });
}

void EventSystem::MoveAndDrag() {
    Node* drag = _drag.get();
    // Without a drag handler the click stays eligible however far the pointer moves.
    if (!drag) return;
    if (!_event.dragging) {
        // With a threshold of 10 and a press at (100, 100), (106, 107) is about 9.2 pixels away
        // and waits; (106, 108) is exactly 10 and starts the drag.
        if ((_event.position - _event.pressPosition).Length() < dragThreshold) return;
        _event.dragging = true;
        _eligibleForClick = false;
        Execute<IBeginDrag>(drag, [&](IBeginDrag& h) { h.OnBeginDrag(_event); });
        Node* press = _press.get();
        if (press && press != drag) {
            // The drag belongs to an ancestor: the pressed element lets go now.
            Execute<IPointerUp>(press, [&](IPointerUp& h) { h.OnPointerUp(_event); });
            // Cleared so that Release does not send a second up event.
            _press.reset();
            _event.pressed = nullptr;
        }
    }
    if (_event.delta.SqrLength() > 0 && (drag = _drag.get()))
        Execute<IDrag>(drag, [&](IDrag& h) { h.OnDrag(_event); });
}

void EventSystem::Release(Node* hit) {
    _pressing = false;
    Node* press = _press.get();
    if (press) Execute<IPointerUp>(press, [&](IPointerUp& h) { h.OnPointerUp(_event); });
    Node* click = _click.get();
    // The search climbs from the node under the pointer, so releasing over a button's child still
    // clicks the button.
    if (_eligibleForClick && click && FindHandlerNode<IPointerClick>(hit) == click)
        Execute<IPointerClick>(click, [&](IPointerClick& h) { h.OnPointerClick(_event); });
    if (_event.dragging)
        if (Node* drag = _drag.get())
            Execute<IEndDrag>(drag, [&](IEndDrag& h) { h.OnEndDrag(_event); });
    // Reset only after the callbacks, which still see dragging as true when a drag ends.
    _event.dragging = false;
    _event.pressed = nullptr;
    _press.reset();
    _click.reset();
    _drag.reset();
}

// Ancestors common to both chains get no event: moving between two buttons of one panel exits the
// first and enters the second, but leaves the panel alone.
void EventSystem::Hover(Node* hit) {
    Node* old = _hover.get();
    if (old == hit) return;
    std::vector<Node*> oldChain = Chain(old), newChain = Chain(hit);
    _hover = Ref<Node>(hit);
    // Exit the elements left behind, innermost first; enter the new ones, outermost first.
    for (Node* n : oldChain)
        if (!Contains(newChain, n))
            Execute<IPointerExit>(n, [&](IPointerExit& h) { h.OnPointerExit(_event); });
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!Contains(oldChain, *it))
            Execute<IPointerEnter>(*it, [&](IPointerEnter& h) { h.OnPointerEnter(_event); });
}

}  // namespace dg
