/*
 * Runs a button's press animation, pointer handling and click callbacks. Pointer events call
 * ShowPressed or ShowNormal, which only record a move through MoveTo; OnFrame plays it by passing
 * the current offset to Set. Exits and drags tell the coming release not to click through
 * _ignoreNextClick, while _enabled and _heldDown gate press and release. Initialize has to measure
 * the resting layout before Set relies on it.
 */
#include "presentation/press_button.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/audio_manager.h"
#include "presentation/button_effect.h"
#include "services/assets.h"

namespace dg {

ClickEvent::Id ClickEvent::Add(std::function<void()> callback) {
    // The counter is raised before use, so the first id is 1 and 0 can stand for "nothing added",
    // as in ReportButton::AddClick.
    _callbacks.push_back({++_nextId, std::move(callback)});
    return _nextId;
}

void ClickEvent::Remove(Id id) {
    std::erase_if(_callbacks, [id](const auto& c) { return c.first == id; });
}

void ClickEvent::Invoke() {
    // Copy first: a callback may add or remove callbacks, or destroy the button.
    auto callbacks = _callbacks;
    // A callback removed during the round still runs in it, and one added waits for the next
    // Invoke. Calling an empty function would throw, hence the check.
    for (auto& [id, callback] : callbacks)
        if (callback) callback();
}

namespace {
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

void PressButton::Initialize() {
    // A second run would measure a layout that Set has already shifted and add the extra depth
    // again.
    if (_initialized) return;
    _initialized = true;
    // With depthFactor 2 the extra is 4: the face rests 4 units higher and sinks by 8, ending 4
    // below its laid-out place, just as with a factor of 1.
    const float extra = (depthFactor - 1) * OFFSET;
    if (text)
        if (auto* rt = text->node().GetBehaviour<RectTransform>())
            _cacheTextHeight = rt->sizeDelta.y + extra;
    if (topRect) _cacheTopHeight = topRect->anchoredPosition.y + extra;
    ShowNormal();
    Set(0);
}

void PressButton::OnStart() {
    Initialize();
}

void PressButton::Set(float t) {
    if (text)
        if (auto* rt = text->node().GetBehaviour<RectTransform>())
            rt->sizeDelta.y = _cacheTextHeight + depthFactor * t * OFFSET;
    if (topRect) topRect->anchoredPosition.y = _cacheTopHeight - depthFactor * t * OFFSET;
}

float PressButton::CurrentOffset() const {
    // Covers both the initial -1 and the idle 0.
    if (_startAt <= 0) return _endOffset;
    float span = _endAt - _startAt;
    float t = span > 0 ? Clamp01((GameClock::Time() - _startAt) / span) : 1;
    return _startOffset + t * (_endOffset - _startOffset);
}

void PressButton::MoveTo(float offset) {
    float now = GameClock::Time();
    // Read before the fields below are overwritten. A release 0.05 s into a press starts back from
    // 0.5, so the face does not jump.
    _startOffset = CurrentOffset();
    _endOffset = offset;
    // 0 means idle, so a move that starts at clock 0 starts a hair later.
    _startAt = now > 0 ? now : 1e-6f;
    _endAt = _startAt + PRESS_DURATION;
}

void PressButton::ShowPressed() {
    MoveTo(1);
}
void PressButton::ShowNormal() {
    MoveTo(0);
}

void PressButton::OnFrame() {
    if (_startAt == 0) return;
    float span = _endAt - _startAt;
    float t = span > 0 ? Clamp01((GameClock::Time() - _startAt) / span) : 1;
    Set(_startOffset + t * (_endOffset - _startOffset));
    if (t >= 1) _startAt = 0;
}

void PressButton::Enable() {
    _enabled = true;
}

void PressButton::Disable() {
    _enabled = false;
    _heldDown = false;
}

void PressButton::SetColor(Color c) {
    if (topGraphic) topGraphic->color = c;
    if (shadowGraphic) shadowGraphic->color = Times(c, shadowColor);
}

void PressButton::ShowAsPressed(Color c) {
    Initialize();
    SetColor(c);
    ShowPressed();
    // While this is set, press, release and exit return early, so the face stays down until
    // ShowAsFree or Disable clears it.
    _heldDown = true;
}

void PressButton::ShowAsFree() {
    Initialize();
    if (topGraphic) topGraphic->color = Color{};
    if (shadowGraphic) shadowGraphic->color = shadowColor;
    ShowNormal();
    _heldDown = false;
}

void PressButton::OnPointerDown(PointerEvent& e) {
    if (!_enabled || _heldDown) return;
    if (showEffect && topRect) ButtonEffect::Create(topRect->node(), e.position);
    ShowPressed();
    // Forgets an exit or drag from an earlier press.
    _ignoreNextClick = false;
}

void PressButton::OnPointerUp(PointerEvent&) {
    if (!_enabled || _heldDown) return;
    ShowNormal();
    if (onClick.empty() || _ignoreNextClick) return;
    if (!clip.empty())
        AudioManager::PlaySound(clip);
    else if (Assets::assets)
        AudioManager::PlaySound(Assets::assets->buttonClip);
    // Has to stay last: a callback may destroy the button, and no member is touched afterwards.
    onClick.Invoke();
}

void PressButton::OnPointerExit(PointerEvent&) {
    if (_heldDown) return;
    ShowNormal();
    _ignoreNextClick = true;
}

std::string PressButton::clickableCaption() const {
    return text ? std::string() : node().name;
}

void PressButton::OnBeginDrag(PointerEvent& e) {
    _ignoreNextClick = true;
    ForwardBeginDrag(node(), e);
}

void PressButton::OnDrag(PointerEvent& e) {
    _ignoreNextClick = true;
    ForwardDrag(node(), e);
}

void PressButton::OnEndDrag(PointerEvent& e) {
    ForwardEndDrag(node(), e);
}

}  // namespace dg
