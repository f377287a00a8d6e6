/*
 * Moves a camera by mouse, touch, timed glide or by following the car. OnFrame turns input into
 * swipes and pinches that change the camera at once; OnLateFrame then applies a running glide, or
 * tracking when no glide is left, and ends with the bounds and the background. The two mode calls
 * switch dragging and tracking in opposite directions. A running glide overwrites whatever input
 * did to the view that frame.
 */
#include "editor/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "driving/car.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_raycast.h"
#include "presentation/course_background.h"

namespace dg {

namespace {
// Closer than this, two fingers give no usable ratio (and one point gives none at all).
constexpr float MIN_PINCH_DISTANCE = 1e-3f;

bool Ended(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// An empty range (a view wider than its bounds) holds the value at its middle.
float ClampOrCentre(float v, float lo, float hi) {
    // std::clamp requires lo <= hi, so an inverted range must not reach it.
    return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f;
}
}  // namespace

void CameraController::SetBounds(float minX, float maxX, float minY, float maxY) {
    _boundMinX = minX;
    _boundMaxX = maxX;
    _boundMinY = minY;
    _boundMaxY = maxY;
}

void CameraController::ToTrackMode() {
    _enableDrag = false;
    _trackPlayer = true;
}

void CameraController::ToNormalMode() {
    _enableDrag = true;
    _trackPlayer = false;
}

void CameraController::SetBackground(CourseBackground* background) {
    _courseBackground = Ref<CourseBackground>(background);
}

// Keeps the cached camera while it lives, otherwise looks for the main camera and then for one on
// this node. The result can be null.
Camera* CameraController::camera() {
    if (Camera* c = _cam.get(); c && c->isAlive()) return c;
    Camera* found = Camera::main();
    if (!found) found = node().GetBehaviour<Camera>();
    _cam = Ref<Camera>(found);
    return found;
}

// Glides to the place and size the camera already has, so only its rotation changes, back to 0.
void CameraController::CenterOn() {
    Camera* cam = camera();
    if (!cam) return;
    CenterOn(cam->node().WorldPosition().xy(), cam->orthographicSize, 0);
}

// Only records both ends of the glide; OnLateFrame does the moving. The start is read from the
// live camera, so a call in the middle of a glide carries on from the current view without a jump.
void CameraController::CenterOn(Vec2 position, float orthographicSize, float eulerAngle) {
    Camera* cam = camera();
    if (!cam) return;
    _startAt = GameClock::TimePrecise();
    _endAt = _startAt + GLIDE_TIME;
    _startPosition = cam->node().WorldPosition().xy();
    _startEulerAngle = cam->node().WorldRotation();
    _startOrthographicSize = cam->orthographicSize;
    _endPosition = position;
    _endEulerAngle = eulerAngle;
    _endOrthographicSize = orthographicSize;
    _animating = true;
}

bool CameraController::IsPointerOverUIObject() {
    if (!EventSystem::current()) return false;
    return UI::IsPointerOverUI();
}

void CameraController::OnStart() {
    camera();
    // Settled once, so OnFrame reads either the mouse or the touches, not both.
    _canUseMouse = !Input::isPhone() && Input::mousePresent();
}

void CameraController::OnFrame() {
    if (_canUseMouse)
        MouseInput();
    else
        TouchInput();
}

void CameraController::MouseInput() {
    Vec2 pointer = Input::mousePosition();
    // A press that begins over the UI never sets `_isTouching`, so dragging on from a button does
    // not pan the view.
    if (Input::GetMouseButtonDown(kMouseLeft) && !IsPointerOverUIObject()) {
        _isTouching = true;
        _touch0LastPosition = pointer;
    }
    if (Input::GetMouseButton(kMouseLeft) && _isTouching) {
        Vec2 delta = pointer - _touch0LastPosition;
        _touch0LastPosition = pointer;
        if (delta.x != 0 || delta.y != 0) OnSwipe(delta);
    }
    if (Input::GetMouseButtonUp(kMouseLeft) && _isTouching) _isTouching = false;

    float scroll = Input::mouseScrollDelta().y;
    // Scrolling is a pinch with made-up distances. Only the sign counts, and the two directions
    // use inverse ratios, so a step in and a step out cancel unless a limit cuts in.
    if (scroll > 0)
        OnPinch(pointer, 1, MOUSE_SCROLL_SPEED);
    else if (scroll < 0)
        OnPinch(pointer, 1, 1 / MOUSE_SCROLL_SPEED);
}

void CameraController::TouchInput() {
    int count = Input::touchCount();
    if (count == 2) {
        Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        if (Ended(a) || Ended(b)) return;
        // Lets the finger that stays down after a pinch go on panning, as it gets no new Began.
        _isTouching = true;
        // Position minus delta is where a finger was before this move, so no earlier distance has
        // to be stored.
        float oldDistance = Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        float newDistance = Distance(a.position, b.position);
        if (oldDistance == newDistance) return;
        OnPinch((a.position + b.position) * 0.5f, oldDistance, newDistance);
    } else if (count == 1) {
        Touch t = Input::GetTouch(0);
        switch (t.phase) {
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                _isTouching = false;
                break;
            case TouchPhase::Moved:
                _touch0LastPosition = t.position;
                if ((t.deltaPosition.x != 0 || t.deltaPosition.y != 0) && _isTouching)
                    OnSwipe(t.deltaPosition);
                break;
            case TouchPhase::Began:
                if (!IsPointerOverUIObject()) {
                    _isTouching = true;
                    _touch0LastPosition = t.position;
                }
                break;
            case TouchPhase::Stationary:
                break;
        }
    } else {
        _isTouching = false;
    }
}

void CameraController::OnSwipe(Vec2 delta) {
    if (!_enableDrag || !Finite(delta)) return;
    Camera* cam = camera();
    if (!cam) return;
    // Subtracting the projected screen origin leaves a pure world offset for the pixel delta. The
    // camera moves the opposite way, so the course follows the finger.
    Vec3 moved = cam->ScreenToWorld(delta) - cam->ScreenToWorld({0, 0});
    Node& n = cam->node();
    Vec3 p = n.WorldPosition();
    n.SetWorldPosition({p.x - moved.x, p.y - moved.y, p.z});
}

void CameraController::OnPinch(Vec2 center, float oldDistance, float newDistance) {
    if (!_enableDrag || !Finite(center)) return;
    // Negated comparisons also turn away NaN, which a plain `<` would let through.
    if (!(oldDistance >= MIN_PINCH_DISTANCE) || !(newDistance >= MIN_PINCH_DISTANCE)) return;
    // Fingers spreading from 100 to 200 apart give 0.5, which halves the view size and so zooms
    // in.
    float ratio = oldDistance / newDistance;
    if (!std::isfinite(ratio)) return;
    Camera* cam = camera();
    if (!cam) return;
    if (!cam->orthographic) {
        cam->fieldOfView = std::clamp(cam->fieldOfView * ratio, 0.1f, 179.9f);
        return;
    }
    float size = cam->orthographicSize * ratio;
    if (!std::isfinite(size)) return;
    // The world point under `center` is taken before and after the resize, and the camera shifts
    // by the difference to keep that point in place. If its x goes from 4 to 3, the camera moves
    // by +1.
    Vec3 before = cam->ScreenToWorld(center);
    cam->orthographicSize = std::max(MIN_ORTHOGRAPHIC_SIZE, size);
    Vec3 after = cam->ScreenToWorld(center);
    Node& n = cam->node();
    Vec3 p = n.WorldPosition();
    n.SetWorldPosition({p.x - (after.x - before.x), p.y - (after.y - before.y), p.z});
}

// Splits one two-finger move into a zoom about the new midpoint and a pan by the midpoint's
// travel. `alreadyPanned` is taken off so that no travel counts twice: 10 pixels with 4 already
// panned leave 6.
void CameraController::OnTwoFingers(const Touch& a, const Touch& b, bool zoom, Vec2 alreadyPanned) {
    const Vec2 fromA = a.position - a.deltaPosition, fromB = b.position - b.deltaPosition;
    const Vec2 from = (fromA + fromB) * 0.5f, to = (a.position + b.position) * 0.5f;
    const float oldDistance = Distance(fromA, fromB),
                newDistance = Distance(a.position, b.position);
    if (zoom && oldDistance != newDistance) OnPinch(to, oldDistance, newDistance);
    const Vec2 moved = to - from - alreadyPanned;
    if (moved.x != 0 || moved.y != 0) OnSwipe(moved);
}

// Needs a camera to exist; OnLateFrame returns early without one before it gets here.
void CameraController::Place(Vec2 position) {
    camera()->node().SetWorldPosition({position.x, position.y, DEPTH});
}

void CameraController::OnLateFrame() {
    Camera* cam = camera();
    if (!cam) return;
    double span = _endAt - _startAt;
    // An empty span cannot be divided by; 2 stands for a glide already over.
    float t = span > 0 ? static_cast<float>((GameClock::TimePrecise() - _startAt) / span) : 2;
    if (t <= 1) {
        Place(_startPosition + (_endPosition - _startPosition) * t);
        cam->node().SetWorldRotation(_startEulerAngle + t * (_endEulerAngle - _startEulerAngle));
        cam->orthographicSize =
            _startOrthographicSize + t * (_endOrthographicSize - _startOrthographicSize);
    } else {
        // The last glide step may stop short, so the exact end is set once. Clearing the flag then
        // leaves the view free for input or tracking.
        if (_animating) {
            Place(_endPosition);
            cam->node().SetWorldRotation(_endEulerAngle);
            cam->orthographicSize = _endOrthographicSize;
            _animating = false;
        }
        if (_trackPlayer) {
            driving::Car* car = _carFetcher.Get();
            // Nothing to follow: the view stays exactly where it is this tick.
            if (!car) return;
            // Only the car's height is followed; x stays at `_baseX`.
            Place({_baseX, car->node().WorldPosition().y + TrackingOffset(cam->orthographicSize)});
        }
    }
    // Comes after glide and tracking so that both are held to the bounds, and before the
    // background so that it updates against the final view.
    KeepInBounds();
    if (CourseBackground* background = _courseBackground.get(); background && background->isAlive())
        background->LateUpdate();
}

void CameraController::KeepInBounds() {
    Camera* cam = camera();
    if (!cam || !cam->orthographic) return;
    float width = static_cast<float>(std::max(1, Screen::width()));
    float height = static_cast<float>(std::max(1, Screen::height()));
    float byHeight = (_boundMaxY - _boundMinY) / 2 - 0.001f;
    // The size is half the view's height, so the width limit is scaled by the screen's shape:
    // bounds 20 wide on a 1000 by 2000 screen allow 20 * 2000 / 2000, less the margin, 19.999.
    float byWidth = (_boundMaxX - _boundMinX) * height / (2 * width) - 0.001f;
    // Inverted bounds, or bounds thinner than the margin, leave no positive
    // size; the view keeps its size and is centred on them below.
    float size = cam->orthographicSize;
    if (byHeight > 0) size = std::min(size, byHeight);
    if (byWidth > 0) size = std::min(size, byWidth);
    cam->orthographicSize = size;

    // Measured after the size is set, so the half extents match the new view.
    Vec3 centre = cam->ScreenToWorld({width * 0.5f, height * 0.5f});
    Vec3 corner = cam->ScreenToWorld({width, height});
    float hw = std::fabs(corner.x - centre.x), hh = std::fabs(corner.y - centre.y);
    Node& n = cam->node();
    Vec3 p = n.WorldPosition();
    // Keeps the view's edges inside, not just its centre: with a half width of 5 and bounds from 0
    // to 30, x stays between 5 and 25.
    p.x = ClampOrCentre(p.x, _boundMinX + hw, _boundMaxX - hw);
    p.y = ClampOrCentre(p.y, _boundMinY + hh, _boundMaxY - hh);
    n.SetWorldPosition(p);
}

}  // namespace dg
