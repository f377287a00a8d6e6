/*
 * Scrolls by changing the content's anchoredPosition and compares content and view bounds in the
 * viewport's space. Dragging places the content relative to where the drag began, while the wheel
 * and the setters shift it from where it is. Once a frame OnLateFrame either measures the drag's
 * velocity or, with no drag going on, uses that velocity for the glide and the spring back. Offset
 * supplies the correction that brings the content back within its ends, and the frame step
 * finishes by reporting a changed normalized position.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/ui/rect_transform.h"

namespace dg {

namespace {
constexpr float kStopSpeed = 1;  // canvas units per second

// How far a rubber band stretches when pulled `over` past an end.
float RubberDelta(float over, float viewSize) {
    // A view without size cannot stretch, and the division below needs a positive size.
    if (viewSize <= 0) return 0;
    // Approaches the view size but never reaches it: with a view of 100, a pull of 100 gives 1 - 1
    // / 1.55, about 35 units.
    float k = 1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1);
    return k * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` (the classic smooth-damp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // A polynomial approximation of exp(-x), which stays between 0 and 1 for a long frame, so the
    // spring does not blow up.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step went past the target, or when it began on the target and did not end
    // above it; landing exactly there stops the spring from swinging to the other side.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = 0;
    }
    return out;
}

float Axis(const Vec2& v, int a) {
    return a == 0 ? v.x : v.y;
}
// Returns a reference, so the per-axis loops can write to x or y by index.
float& Axis(Vec2& v, int a) {
    return a == 0 ? v.x : v.y;
}
}  // namespace

const Node& ScrollRect::ViewNode() const {
    RectTransform* v = viewport.get();
    return v ? v->node() : node();
}

Rect ScrollRect::viewBounds() const {
    return NodeRect(ViewNode());
}

// Computed from the content's current fields rather than its last layout, so a position set
// moments ago already counts.
Rect ScrollRect::contentBounds() const {
    RectTransform* c = Content();
    if (!c) return {};
    const Node& cn = c->node();
    const Node* parent = cn.parent();
    RectTransform::Placement p = c->Place(parent ? NodeRect(*parent) : Rect{});
    // The content as placed now (its node catches up at the next layout pass).
    Affine m = Affine::Compose(Vec3(p.pivotInParent), cn.localRotation, cn.localScale);
    const Node* view = &ViewNode();
    // Carries the bounds up through nodes between content and viewport; when the viewport is the
    // direct parent the loop does nothing.
    for (const Node* n = parent; n && n != view; n = n->parent()) m = n->LocalMatrix() * m;
    Rect b = TransformBounds(m, p.rect);
    // Content smaller than the view counts as view-sized, around its pivot.
    Rect v = viewBounds();
    // With a view 400 high, content 100 high and pivot y = 1, the bottom moves down by 300 and the
    // top stays put. Short content therefore rests against its pivot side and has nothing to
    // scroll.
    Vec2 excess = v.size() - b.size();
    if (excess.x > 0) {
        b.x -= excess.x * c->pivot.x;
        b.width = v.width;
    }
    if (excess.y > 0) {
        b.y -= excess.y * c->pivot.y;
        b.height = v.height;
    }
    return b;
}

// Returns what must be added to the position after moving by delta, zero when within the ends. A
// view over 0..400 and content over 30..630 give x = -30. Axes that do not scroll get no
// correction.
Vec2 ScrollRect::Offset(Vec2 delta) const {
    Vec2 off;
    if (movementType == Movement::Unrestricted) return off;
    Rect c = contentBounds(), v = viewBounds();
    c.x += delta.x;
    c.y += delta.y;
    if (horizontal) {
        if (c.x > v.x)
            off.x = v.x - c.x;
        else if (c.xMax() < v.xMax())
            off.x = v.xMax() - c.xMax();
    }
    if (vertical) {
        if (c.yMax() < v.yMax())
            off.y = v.yMax() - c.yMax();
        else if (c.y > v.y)
            off.y = v.y - c.y;
    }
    return off;
}

// An axis with scrolling turned off keeps its current position, whatever the caller asks for.
void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = Content();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    c->anchoredPosition = p;
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect c = contentBounds(), v = viewBounds();
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        float hidden = Axis(c.size(), a) - Axis(v.size(), a);
        float viewMin = Axis(v.min(), a), contentMin = Axis(c.min(), a);
        // Nothing is hidden, so there is no range to divide by; the result is one end or the
        // other.
        if (hidden <= 1e-3f)
            Axis(out, a) = viewMin > contentMin + 1e-3f ? 1.0f : 0.0f;
        else
            Axis(out, a) = (viewMin - contentMin) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    RectTransform* content = Content();
    if (!content) return;
    Rect c = contentBounds(), v = viewBounds();
    Vec2 pos = content->anchoredPosition;
    for (int a = 0; a < 2; ++a) {
        float hidden = Axis(c.size(), a) - Axis(v.size(), a);
        // Inverts normalizedPosition: with 600 units hidden, p = 0.25 puts the content's minimum
        // 150 below the view's. Values outside 0..1 are not clamped here.
        float wantMin = Axis(v.min(), a) - Axis(p, a) * hidden;
        Axis(pos, a) += wantMin - Axis(c.min(), a);
    }
    content->anchoredPosition = pos;  // both axes, scrolling enabled or not
    // Leftover velocity would carry the content away from the requested position on the next
    // frame.
    velocity = {};
    NotifyIfMoved();
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::OnInitializePotentialDrag(PointerEvent&) {
    velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEvent& e) {
    RectTransform* c = Content();
    if (!c) return;
    _dragging = true;
    // From the press, not from where the drag threshold was crossed: the
    // content stays under the finger.
    _pointerStart = ScreenToLocal(ViewNode(), e.pressPosition);
    _contentStart = c->anchoredPosition;
    velocity = {};
}

void ScrollRect::OnDrag(PointerEvent& e) {
    RectTransform* c = Content();
    if (!c || !_dragging) return;
    Vec2 cursor = ScreenToLocal(ViewNode(), e.position);
    // Measured from the start of the drag, not from the last event, so the rubber-band reduction
    // is not applied on top of itself.
    Vec2 pos = _contentStart + (cursor - _pointerStart);
    // Offset works from the current bounds, so it needs the step from the current position, not
    // from the drag's start.
    Vec2 off = Offset(pos - c->anchoredPosition);
    Rect v = viewBounds();
    if (movementType == Movement::Clamped) {
        pos += off;
    } else if (movementType == Movement::Elastic) {
        // Pulled past an end, the content follows less and less.
        if (off.x != 0) pos.x = pos.x + off.x - RubberDelta(off.x, v.width);
        if (off.y != 0) pos.y = pos.y + off.y - RubberDelta(off.y, v.height);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEvent&) {
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEvent& e) {
    RectTransform* c = Content();
    if (!c) return;
    Vec2 delta{e.scrollDelta.x, -e.scrollDelta.y};
    // With a single scrolling axis the stronger wheel direction drives it, so a sideways wheel can
    // still move a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 pos = c->anchoredPosition + delta * scrollSensitivity;
    // Only Clamped is corrected at once; in Elastic mode the frame step springs the content back.
    if (movementType == Movement::Clamped) pos += Offset(pos - c->anchoredPosition);
    SetContentPosition(pos);
}

void ScrollRect::OnLateFrame() {
    RectTransform* c = Content();
    if (!c) return;
    float dt = GameClock::FrameDeltaTime();
    Vec2 off = Offset({});
    // Runs while something is still moving or out of range; a drag has sole control of the
    // position.
    if (!_dragging && dt > 0 && (off.SqrLength() > 0 || velocity.SqrLength() > 0)) {
        Vec2 pos = c->anchoredPosition;
        for (int a = 0; a < 2; ++a) {
            if (!(a == 0 ? horizontal : vertical)) {
                Axis(velocity, a) = 0;
                continue;
            }
            float& v = Axis(velocity, a);
            // Out of range, the spring takes over from the glide but starts with its velocity, so
            // the motion has no jump.
            if (movementType == Movement::Elastic && Axis(off, a) != 0) {
                float target = Axis(pos, a) + Axis(off, a);
                Axis(pos, a) = SmoothDamp(Axis(pos, a), target, v, elasticity, dt);
                if (std::fabs(v) < kStopSpeed) v = 0;
                // The spring only nears its target, so a remaining gap under 0.01 is closed by
                // hand to let the motion end.
                if (v == 0 && std::fabs(target - Axis(pos, a)) < 0.01f) Axis(pos, a) = target;
            } else if (inertia) {
                // Raising to dt makes the slowdown independent of frame rate: two steps of half a
                // second keep 0.367 each, 0.135 together.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < kStopSpeed) v = 0;
                Axis(pos, a) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == Movement::Clamped) {
            Vec2 clamp = Offset(pos - c->anchoredPosition);
            pos += clamp;
            if (clamp.x != 0) velocity.x = 0;
            if (clamp.y != 0) velocity.y = 0;
        }
        SetContentPosition(pos);
    }
    if (_dragging && inertia && dt > 0 && _hasPrevious) {
        Vec2 fresh = (c->anchoredPosition - _previousContent) / dt;
        // Smooths out jitter in the drag speed: a 1/60 s frame takes one sixth of the new value,
        // and a frame of 0.1 s or more takes it entirely. The result feeds the glide after
        // release.
        velocity = velocity + (fresh - velocity) * std::min(1.0f, dt * 10);
    }
    // Updated outside drags too, so the first frame of a drag measures only that frame's movement.
    _previousContent = c->anchoredPosition;
    _hasPrevious = true;
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    Vec2 p = normalizedPosition();
    if (p == _lastNotified) return;
    // The huge negative start value marks that nothing was recorded yet; the first position is
    // stored without raising the signal.
    bool first = _lastNotified.x < -1e29f;
    _lastNotified = p;
    if (!first) onValueChanged.Emit(p);
}

}  // namespace dg
