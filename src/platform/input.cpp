/*
 * Keeps the input of the current simulation context and answers per-frame questions about keys,
 * mouse, touches and gamepad. The feeding calls change one shared InputState and the getters only
 * read it. Mouse position, mouse button and touch events go through Feed, which applies an event
 * at once or, if it would hide an edge this frame already shows, queues it in pending. Keys, pad
 * input, scroll and text skip that queue and change the state directly. BeginFrame has to run
 * before the events of a new frame are fed, because it wipes the old edges and then lets queued
 * events in.
 */
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "platform/sim_context.h"

namespace dg {

namespace {
// This context's input.
InputState& State() {
    // Looked up anew on each call, so the same static methods serve whichever context is current.
    return SimContext::Current().input;
}

size_t Index(Key k) {
    return static_cast<size_t>(k);
}
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}

// Indexed by the numeric value of Key, so the order must follow the enum. The assertion below
// catches a missing or extra name, but not two that are swapped.
const char* const kNames[] = {
    "Unknown", "Escape", "LeftShift", "Space", "Return", "Backspace", "Tab",    "Delete", "Left",
    "Right",   "Up",     "Down",      "A",     "B",      "C",         "D",      "E",      "F",
    "G",       "H",      "I",         "J",     "K",      "L",         "M",      "N",      "O",
    "P",       "Q",      "R",         "S",     "T",      "U",         "V",      "W",      "X",
    "Y",       "Z",      "0",         "1",     "2",      "3",         "4",      "5",      "6",
    "7",       "8",      "9",         "F1",    "F2",     "F3",        "F4",     "F5",     "F6",
    "F7",      "F8",     "F9",        "F10",   "F11",    "F12",       "Control"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));
using Pending = PendingPointerEvent;

// The position is the PadButton value, under the same rule as kNames.
const char* const kPadNames[] = {"a", "b", "start", "left", "right"};
static_assert(sizeof(kPadNames) / sizeof(kPadNames[0]) == static_cast<size_t>(PadButton::Count));

size_t PadIndex(PadButton b) {
    return static_cast<size_t>(b);
}
// PadButton::Count fails this test, which lets PadButtonFromName return it for "no such button".
bool ValidPad(PadButton b) {
    return PadIndex(b) < static_cast<size_t>(PadButton::Count);
}

// A stick nudged this far takes over from the pointer; less is a stick at
// rest that wobbles.
constexpr float kStickTakeOver = 0.2f;

// The result points into g.touches, so it must not be kept across a push_back or erase.
Touch* FindTouch(InputState& g, int fingerId) {
    for (auto& t : g.touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Whether applying `e` now would hide an edge this frame already shows.
bool Collides(InputState& g, const Pending& e) {
    switch (e.kind) {
        case Pending::Kind::MousePosition:
            return false;
        case Pending::Kind::MouseButton:
            // Only a real change can collide. With a press already shown this frame, the release
            // waits, so that a fast click is seen as down in one frame and up in the next.
            return g.mouseHeld[e.id] != e.flag && (g.mouseDown[e.id] || g.mouseUp[e.id]);
        case Pending::Kind::TouchBegin: {
            const Touch* t = FindTouch(g, e.id);
            // A finger id used again while its ended touch is still listed has to wait, or Apply
            // would overwrite the entry and nobody would see the end.
            return t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
        }
        case Pending::Kind::TouchMove:
            return false;
        case Pending::Kind::TouchEnd: {
            const Touch* t = FindTouch(g, e.id);
            // For a tap that starts and ends within one frame, the end waits so that Began stays
            // visible for that frame.
            return t && t->phase == TouchPhase::Began;
        }
    }
    return false;
}

// Expects that Collides was false for `e`. The button id indexes the arrays directly, which relies
// on SetMouseButton having checked it before Feed.
void Apply(InputState& g, const Pending& e) {
    switch (e.kind) {
        case Pending::Kind::MousePosition:
            // Only a change of position takes over from the pad; a backend that reports the same
            // spot again leaves inUse alone.
            if (g.mouse != e.position) g.pad.inUse = false;
            g.mouse = e.position;
            break;
        case Pending::Kind::MouseButton:
            if (g.mouseHeld[e.id] == e.flag) break;
            g.pad.inUse = false;
            g.mouseHeld[e.id] = e.flag;
            (e.flag ? g.mouseDown : g.mouseUp)[e.id] = true;
            break;
        case Pending::Kind::TouchBegin:
            g.pad.inUse = false;
            // A finger that is still listed restarts in place, so an id is not added twice.
            if (Touch* t = FindTouch(g, e.id))
                *t = {e.id, e.position, {}, TouchPhase::Began};
            else
                g.touches.push_back({e.id, e.position, {}, TouchPhase::Began});
            break;
        case Pending::Kind::TouchMove:
            if (Touch* t = FindTouch(g, e.id)) {
                // Moves within a frame add up: from x = 10 to 13 and then to 15 gives a delta of
                // 5, not 2.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // A touch that moves in its first frame stays Began, or readers would miss its
                // start; the delta still counts.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        case Pending::Kind::TouchEnd:
            if (Touch* t = FindTouch(g, e.id))
                t->phase = e.flag ? TouchPhase::Canceled : TouchPhase::Ended;
            break;
    }
}

// Events keep their order: once one waits, every later one waits behind it.
void Feed(const Pending& e) {
    InputState& g = State();
    // Without the check for waiting events, a move fed after a queued release would be applied
    // first, and the release would seem to happen at the wrong place.
    if (!g.pending.empty() || Collides(g, e))
        g.pending.push_back(e);
    else
        Apply(g, e);
}

// The waiting events that this new frame can show, oldest first.
void Release(InputState& g) {
    // Applying one event can make the next collide, so each is tested against the state as it then
    // is. Down, up and down fed in one frame show up as down in that frame, up in the next and
    // down in the third.
    size_t n = 0;
    for (; n < g.pending.size() && !Collides(g, g.pending[n]); ++n) Apply(g, g.pending[n]);
    g.pending.erase(g.pending.begin(), g.pending.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

// Ignores case. The search starts at 1, past "Unknown", which gives Key::Unknown like every name
// that is not found.
Key KeyFromName(const std::string& name) {
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
        std::string n = kNames[i];
        // std::equal reads as many characters from `name` as `n` has, so the lengths must match
        // first.
        if (n.size() != name.size()) continue;
        bool same = std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
        if (same) return static_cast<Key>(i);
    }
    return Key::Unknown;
}

const char* KeyName(Key key) {
    size_t i = Index(key);
    return i < static_cast<size_t>(Key::Count) ? kNames[i] : "Unknown";
}

// Case matters here, unlike in KeyFromName.
PadButton PadButtonFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kPadNames); ++i)
        if (name == kPadNames[i]) return static_cast<PadButton>(i);
    return PadButton::Count;
}

const char* PadButtonName(PadButton button) {
    return ValidPad(button) ? kPadNames[PadIndex(button)] : "unknown";
}

bool Input::GetKey(Key k) {
    InputState& g = State();
    return g.held[Index(k)];
}
bool Input::GetKeyDown(Key k) {
    InputState& g = State();
    return g.down[Index(k)];
}
bool Input::GetKeyUp(Key k) {
    InputState& g = State();
    return g.up[Index(k)];
}
bool Input::mousePresent() {
    InputState& g = State();
    return g.mousePresent;
}
Vec2 Input::mousePosition() {
    InputState& g = State();
    return g.mouse;
}
bool Input::GetMouseButton(int b) {
    InputState& g = State();
    return ValidButton(b) && g.mouseHeld[b];
}
bool Input::GetMouseButtonDown(int b) {
    InputState& g = State();
    return ValidButton(b) && g.mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    InputState& g = State();
    return ValidButton(b) && g.mouseUp[b];
}
Vec2 Input::mouseScrollDelta() {
    InputState& g = State();
    return g.scroll;
}
int Input::touchCount() {
    InputState& g = State();
    return static_cast<int>(g.touches.size());
}
Touch Input::GetTouch(int i) {
    InputState& g = State();
    return i >= 0 && i < touchCount() ? g.touches[i] : Touch{};
}
const std::vector<Touch>& Input::touches() {
    InputState& g = State();
    return g.touches;
}
// Touches win over the mouse, and the first one in the list is the pointer. In the frame of its
// end a touch reports up and not held, just as a released mouse button does.
PrimaryPointer Input::primaryPointer() {
    InputState& g = State();
    PrimaryPointer p;
    if (!g.touches.empty()) {
        const Touch& t = g.touches.front();
        p.present = p.touch = true;
        p.position = t.position;
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        p.held = !p.up;
    } else if (g.mousePresent) {
        p.present = true;
        p.position = g.mouse;
        p.held = g.mouseHeld[kMouseLeft];
        p.down = g.mouseDown[kMouseLeft];
        p.up = g.mouseUp[kMouseLeft];
    }
    return p;
}

bool Input::gamepadConnected() {
    return State().pad.connected > 0;
}
bool Input::GamepadRemoved() {
    return State().pad.removed;
}
// A pointer event clears inUse when it is applied, not when it is fed, so a queued one counts only
// from the frame that shows it.
bool Input::gamepadInUse() {
    const GamepadState& pad = State().pad;
    return pad.connected > 0 && pad.inUse;
}
float Input::gamepadAxisX() {
    return State().pad.axisX;
}
bool Input::GetPadButton(PadButton b) {
    return ValidPad(b) && State().pad.held[PadIndex(b)];
}
bool Input::GetPadButtonDown(PadButton b) {
    return ValidPad(b) && State().pad.down[PadIndex(b)];
}
bool Input::GetPadButtonUp(PadButton b) {
    return ValidPad(b) && State().pad.up[PadIndex(b)];
}

const std::string& Input::inputString() {
    InputState& g = State();
    return g.text;
}
bool Input::isPhone() {
    InputState& g = State();
    return g.phone;
}

void Input::BeginFrame() {
    InputState& g = State();
    g.down.fill(false);
    g.up.fill(false);
    g.mouseDown.fill(false);
    g.mouseUp.fill(false);
    g.scroll = {};
    g.text.clear();
    g.pad.down.fill(false);
    g.pad.up.fill(false);
    g.pad.removed = false;
    // Ended touches are seen for one frame; the rest become stationary.
    std::erase_if(g.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : g.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Must come last: with the old edges or ended touches still in place, the waiting events would
    // collide again and stay queued.
    Release(g);
}

// Key repeats change nothing, since only a change of the held state makes an edge. Keys are not
// queued, so a press and release in one frame set both edges and leave the key not held.
void Input::SetKey(Key k, bool down) {
    InputState& g = State();
    size_t i = Index(k);
    if (k == Key::Unknown || i >= g.held.size() || g.held[i] == down) return;
    g.held[i] = down;
    (down ? g.down : g.up)[i] = true;
}

void Input::SetMousePresent(bool present) {
    InputState& g = State();
    g.mousePresent = present;
}
void Input::SetMousePosition(Vec2 p) {
    Feed({Pending::Kind::MousePosition, 0, p, false});
}

void Input::SetMouseButton(int b, bool down) {
    if (!ValidButton(b)) return;
    Feed({Pending::Kind::MouseButton, b, {}, down});
}

void Input::AddScroll(Vec2 delta) {
    InputState& g = State();
    g.scroll += delta;
}

void Input::TouchBegin(int fingerId, Vec2 p) {
    Feed({Pending::Kind::TouchBegin, fingerId, p, false});
}

void Input::TouchMove(int fingerId, Vec2 p) {
    Feed({Pending::Kind::TouchMove, fingerId, p, false});
}

void Input::TouchEnd(int fingerId, bool canceled) {
    Feed({Pending::Kind::TouchEnd, fingerId, {}, canceled});
}

void Input::AddText(const std::string& text) {
    InputState& g = State();
    g.text += text;
}
void Input::AddGamepad() {
    ++State().pad.connected;
}

// The removal is flagged even when another controller stays, but only the last one to go resets
// the shared buttons and stick.
void Input::RemoveGamepad() {
    GamepadState& pad = State().pad;
    if (pad.connected == 0) return;
    pad.removed = true;
    if (--pad.connected > 0) return;
    // Held buttons get an up edge, so code that waits for a release still sees one.
    for (size_t i = 0; i < pad.held.size(); ++i)
        if (pad.held[i]) {
            pad.held[i] = false;
            pad.up[i] = true;
        }
    pad.axisX = 0;
    pad.inUse = false;
}

void Input::SetGamepadAxisX(float value) {
    GamepadState& pad = State().pad;
    if (pad.connected == 0 || !std::isfinite(value)) return;
    pad.axisX = std::clamp(value, -1.0f, 1.0f);
    // A value of 0.1 is stored but does not take over; 0.2 or more to either side does. A stick
    // going back to rest does not clear inUse.
    if (std::fabs(pad.axisX) >= kStickTakeOver) pad.inUse = true;
}

void Input::SetPadButton(PadButton b, bool down) {
    GamepadState& pad = State().pad;
    if (!ValidPad(b) || pad.connected == 0) return;
    const size_t i = PadIndex(b);
    // Set before the test for a change, so a repeated down of a held button also takes over from
    // the pointer.
    if (down) pad.inUse = true;
    if (pad.held[i] == down) return;
    pad.held[i] = down;
    (down ? pad.down : pad.up)[i] = true;
}

void Input::SetPhone(bool phone) {
    InputState& g = State();
    g.phone = phone;
}
// Drops everything, including waiting events, the count of controllers and the phone flag.
void Input::Reset() {
    InputState& g = State();
    g = InputState{};
}

}  // namespace dg
