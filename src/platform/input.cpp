#include "platform/input.h"

#include <algorithm>
#include <array>

#include "platform/sim_context.h"

namespace dg {

namespace {
// This context's input.
InputState& State() {
    return SimContext::Current().input;
}

size_t Index(Key k) {
    return static_cast<size_t>(k);
}
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}

const char* const kNames[] = {
    "Unknown", "Escape", "LeftShift", "Space", "Return", "Backspace", "Tab",    "Delete", "Left",
    "Right",   "Up",     "Down",      "A",     "B",      "C",         "D",      "E",      "F",
    "G",       "H",      "I",         "J",     "K",      "L",         "M",      "N",      "O",
    "P",       "Q",      "R",         "S",     "T",      "U",         "V",      "W",      "X",
    "Y",       "Z",      "0",         "1",     "2",      "3",         "4",      "5",      "6",
    "7",       "8",      "9",         "F1",    "F2",     "F3",        "F4",     "F5",     "F6",
    "F7",      "F8",     "F9",        "F10",   "F11",    "F12",       "Control"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

Key KeyFromName(const std::string& name) {
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
        std::string n = kNames[i];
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
    // Ended touches are seen for one frame; the rest become stationary.
    std::erase_if(g.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : g.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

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
    InputState& g = State();
    g.mouse = p;
}

void Input::SetMouseButton(int b, bool down) {
    InputState& g = State();
    if (!ValidButton(b) || g.mouseHeld[b] == down) return;
    g.mouseHeld[b] = down;
    (down ? g.mouseDown : g.mouseUp)[b] = true;
}

void Input::AddScroll(Vec2 delta) {
    InputState& g = State();
    g.scroll += delta;
}

void Input::TouchBegin(int fingerId, Vec2 p) {
    InputState& g = State();
    for (auto& t : g.touches)
        if (t.fingerId == fingerId) {
            t = {fingerId, p, {}, TouchPhase::Began};
            return;
        }
    g.touches.push_back({fingerId, p, {}, TouchPhase::Began});
}

void Input::TouchMove(int fingerId, Vec2 p) {
    InputState& g = State();
    for (auto& t : g.touches)
        if (t.fingerId == fingerId) {
            t.deltaPosition += p - t.position;
            t.position = p;
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        }
}

void Input::TouchEnd(int fingerId, bool canceled) {
    InputState& g = State();
    for (auto& t : g.touches)
        if (t.fingerId == fingerId) t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void Input::AddText(const std::string& text) {
    InputState& g = State();
    g.text += text;
}
void Input::SetPhone(bool phone) {
    InputState& g = State();
    g.phone = phone;
}
void Input::Reset() {
    InputState& g = State();
    g = InputState{};
}

}  // namespace dg
