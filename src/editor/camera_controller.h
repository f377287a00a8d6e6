#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "services/fetcher.h"

namespace dg {

class Camera;
class CourseBackground;
struct Touch;

namespace driving {
class Car;
}

// The behaviour on the main camera's node that serves every mode: the
// player pans and zooms it (mouse or touch) in the editor, it follows the
// car during a run, it glides to a place, size and angle when asked, and
// after every late tick it keeps the view inside its bounds and moves the
// scenery after it.
//
// Modes: normal (dragging on, no tracking), track (no dragging, follows the
// car) and still (neither). A glide runs over any mode; tracking takes over
// once it ends.
class CameraController : public Behaviour {
  public:
    static constexpr float Y_OFFSET_WHEN_TRACKING_PLAYER = 25.0f;  // view centre ahead of the car
    // The offset for a view `halfHeight` world units tall above its centre:
    // 25 where that leaves the car well in view (portrait), else half the
    // half-height, so that a wide screen keeps the car in its lower quarter.
    static float TrackingOffset(float halfHeight) {
        return halfHeight * 0.5f < Y_OFFSET_WHEN_TRACKING_PLAYER ? halfHeight * 0.5f
                                                                 : Y_OFFSET_WHEN_TRACKING_PLAYER;
    }
    static constexpr float SUMMARY_ROTATION_ANGLE = 15.0f;  // degrees
    static constexpr float MOUSE_SCROLL_SPEED = 1.2f;       // zoom factor per scrolled frame
    static constexpr float GLIDE_TIME = 0.5f;               // seconds
    static constexpr float DEPTH = -10.0f;                  // the camera's z while placed
    static constexpr float MIN_ORTHOGRAPHIC_SIZE = 0.1f;    // zooming in stops here

    CameraController() { _hooks = kFrameHook | kLateHook; }

    // The world rectangle the view stays in.
    void SetBounds(float minX, float maxX, float minY, float maxY);
    void ToTrackMode();   // dragging off, tracking on
    void ToNormalMode();  // dragging on, tracking off
    void EnableDrag() { _enableDrag = true; }
    void DisableDrag() { _enableDrag = false; }
    // The column the view keeps while tracking (the course's middle).
    void ResetPosition(float x) { _baseX = x; }
    // The scenery that follows the camera with parallax, or nullptr.
    void SetBackground(CourseBackground* background);

    // Glides back to angle 0 from where the camera is, keeping its size.
    void CenterOn();
    // Glides in GLIDE_TIME seconds, linearly, from the current position,
    // size and angle to these.
    void CenterOn(Vec2 position, float orthographicSize, float eulerAngle);

    // Limits the size so the view fits in the bounds, then clamps the view's
    // centre so that nothing outside them shows (orthographic only).
    void KeepInBounds();

    // Whether the pointer is over a UI element; false without an event system.
    static bool IsPointerOverUIObject();

    // Pan by a screen delta in pixels, so that the course follows the finger.
    void OnSwipe(Vec2 delta);
    // Zoom by oldDistance / newDistance around a screen point that stays put.
    void OnPinch(Vec2 center, float oldDistance, float newDistance);
    // Two fingers that moved since the last frame: zooms (when `zoom`) by how
    // far apart they went and pans as their midpoint moved, less what the
    // view was already panned by in this frame, so that the course stays
    // under both.
    void OnTwoFingers(const Touch& a, const Touch& b, bool zoom = true, Vec2 alreadyPanned = {});

    Vec2 touchPosition() const { return _touch0LastPosition; }  // last pointer of a drag
    bool isTouching() const { return _isTouching; }             // a drag or pinch is under way

    bool dragEnabled() const { return _enableDrag; }
    // Whether the player's own panning comes from the mouse (else from touches).
    bool usesMouse() const { return _canUseMouse; }
    bool tracking() const { return _trackPlayer; }
    bool animating() const { return _animating; }
    float baseX() const { return _baseX; }
    float boundMinX() const { return _boundMinX; }
    float boundMaxX() const { return _boundMaxX; }
    float boundMinY() const { return _boundMinY; }
    float boundMaxY() const { return _boundMaxY; }
    CourseBackground* background() const { return _courseBackground.get(); }
    // The camera it moves: the main camera, else the one on its own node.
    Camera* camera();

    void OnStart() override;
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    void MouseInput();
    void TouchInput();
    void Place(Vec2 position);

    float _boundMinX = -150, _boundMaxX = 150, _boundMinY = -150, _boundMaxY = 150;
    bool _enableDrag = false;
    bool _trackPlayer = false;
    Fetcher<driving::Car> _carFetcher;
    Ref<Camera> _cam;
    float _baseX = 0;

    bool _animating = false;
    double _startAt = -5, _endAt = -3;  // a finished glide, so nothing moves at first
    Vec2 _startPosition, _endPosition;
    float _startEulerAngle = 0, _endEulerAngle = 0;
    float _startOrthographicSize = 0, _endOrthographicSize = 0;

    Vec2 _touch0LastPosition;
    bool _canUseMouse = false;
    bool _isTouching = false;
    Ref<CourseBackground> _courseBackground;
};

}  // namespace dg
