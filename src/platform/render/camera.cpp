/*
 * Keeps a list of living cameras, picks the main one, and converts between world and screen
 * coordinates. The viewport in pixels sets the aspect, which shapes both the projection matrix and
 * the half extents. WorldToScreen goes through the matrices, while ScreenToWorld works from the
 * extents of a plane at a given depth, so a change to one path must be matched in the other.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/node.h"
#include "platform/screen.h"

namespace dg {

namespace {
// Creation order, so that main() never depends on pointer values.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

bool Usable(const Camera* c) {
    return c->isAlive() && c->enabled() && c->node().activeInHierarchy();
}

float TanHalfFov(float fov) {
    // The clamp keeps the tangent positive and finite; at 180 degrees it would blow up.
    return std::tan(std::clamp(fov, 0.1f, 179.9f) * 0.5f * kDeg2Rad);
}
}  // namespace

Camera::Camera() {
    _hooks = 0;
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& cams = Cameras();
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

// The first usable camera tagged MainCamera wins, then the first usable one in creation order;
// null when there is none.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        if (!Usable(c)) continue;
        if (c->node().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::PixelViewport(float& x, float& y, float& w, float& h) const {
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    x = viewportX * sw;
    y = viewportY * sh;
    // A degenerate viewport still gets one pixel, so nothing divides by zero.
    w = std::max(1.0f, viewportW * sw);
    h = std::max(1.0f, viewportH * sh);
}

float Camera::aspect() const {
    float x, y, w, h;
    PixelViewport(x, y, w, h);
    return w / h;
}

Mat4 Camera::ViewMatrix() const {
    Vec3 p = node().WorldPosition();
    float r = node().WorldRotation() * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    // Inverse of "turn by r, then move to p".
    Mat4 v;
    v.at(0, 0) = c;
    v.at(0, 1) = s;
    v.at(1, 0) = -s;
    v.at(1, 1) = c;
    // The position is turned by the inverse rotation too, so the camera's own position maps to the
    // origin. At (2, 3) turned by 90 degrees the offsets are -3 and 2.
    v.at(0, 3) = -(c * p.x + s * p.y);
    v.at(1, 3) = -(-s * p.x + c * p.y);
    v.at(2, 3) = -p.z;
    return v;
}

Mat4 Camera::ProjectionMatrix() const {
    float a = aspect();
    float n = nearClip, f = std::max(farClip, nearClip + 1e-3f);
    Mat4 m;
    if (orthographic) {
        float size = std::max(orthographicSize, 1e-6f);
        m.at(0, 0) = 1 / (size * a);
        m.at(1, 1) = 1 / size;
        // Depth runs from -1 at the near plane to 1 at the far plane, in both projections.
        m.at(2, 2) = 2 / (f - n);
        m.at(2, 3) = -(f + n) / (f - n);
    } else {
        float t = TanHalfFov(fieldOfView);
        m.at(0, 0) = 1 / (t * a);
        m.at(1, 1) = 1 / t;
        m.at(2, 2) = (f + n) / (f - n);
        m.at(2, 3) = -2 * f * n / (f - n);
        // Copies view depth into w, so the later divide shrinks distant things.
        m.at(3, 2) = 1;
        m.at(3, 3) = 0;
    }
    return m;
}

Vec2 Camera::HalfExtents(float planeZ) const {
    float a = aspect();
    if (orthographic) return {orthographicSize * a, orthographicSize};
    // A plane nearer than the near clip, or behind the camera, is measured at the near clip
    // distance.
    float d = std::max(planeZ - node().WorldPosition().z, nearClip);
    float t = TanHalfFov(fieldOfView);
    return {d * t * a, d * t};
}

Vec3 Camera::ScreenToWorld(Vec2 screen, float planeZ) const {
    float x, y, w, h;
    PixelViewport(x, y, w, h);
    // Maps the viewport to -1..1: x = 600 in a viewport 800 wide starting at 0 gives 0.5.
    Vec2 ndc{2 * (screen.x - x) / w - 1, 2 * (screen.y - y) / h - 1};
    Vec2 half = HalfExtents(planeZ);
    Vec2 local{ndc.x * half.x, ndc.y * half.y};
    Vec3 p = node().WorldPosition();
    Vec2 world = p.xy() + Rotate(local, node().WorldRotation());
    return {world, planeZ};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    float clip[4];
    ViewProjection().Apply(world, clip);
    // A point level with a perspective camera has w = 0; a tiny divisor avoids dividing by zero.
    float wdiv = std::fabs(clip[3]) < 1e-12f ? 1e-12f : clip[3];
    float x, y, w, h;
    PixelViewport(x, y, w, h);
    return {x + (clip[0] / wdiv + 1) * 0.5f * w, y + (clip[1] / wdiv + 1) * 0.5f * h};
}

}  // namespace dg
