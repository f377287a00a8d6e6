#pragma once
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/render/mat4.h"

namespace dg {

// The view into the world. It sits at its node's position (usually at a
// negative depth, toward the viewer) and looks along +depth; the node's
// rotation turns the view about that axis. The viewport is a part of the
// screen in 0..1 units, so it follows the window's size.
class Camera : public Behaviour {
  public:
    Camera();
    ~Camera() override;

    bool orthographic = true;
    float orthographicSize = 5;  // half the view's height, in world units
    float fieldOfView = 60;      // vertical, degrees (perspective mode)
    float nearClip = 0.3f, farClip = 1000;
    Color clearColor = Color::Hex(0x3FA7D6);
    float viewportX = 0, viewportY = 0, viewportW = 1, viewportH = 1;

    // The camera that draws the world: the first live, active one tagged
    // "MainCamera", else the first live, active one; nullptr when none.
    static Camera* main();

    float aspect() const;  // viewport width / height, never 0 or infinite
    // Viewport in pixels, origin at the bottom left.
    void PixelViewport(float& x, float& y, float& w, float& h) const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // The world point under a screen pixel (origin at the bottom left) on the
    // plane at depth `planeZ`. In orthographic mode the depth only sets z.
    Vec3 ScreenToWorld(Vec2 screen, float planeZ = 0) const;
    // The screen pixel of a world point (origin at the bottom left).
    Vec2 WorldToScreen(Vec3 world) const;
    // World distance from the view's centre to its right and top edges, on
    // the plane at `planeZ` (the plane matters only in perspective mode).
    Vec2 HalfExtents(float planeZ = 0) const;
};

}  // namespace dg
