/*
 * Tests presses of the mouse or of a touch against an arrow's square and runs its click callback,
 * at most once a frame.
 */
#include "course/position_control.h"

#include <cmath>

#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"

namespace dg {

bool ArrowButton::Hits(Vec2 world) const {
    // In local space the node's own transform needs no further care: a size of {2, 2} accepts
    // local x and y from -1 to 1, edges included.
    Vec2 local = node().InverseTransformPoint(world);
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

void ArrowButton::OnFrame() {
    Camera* camera = Camera::main();
    if (!camera) return;
    auto pressed = [&](Vec2 screen) { return Hits(camera->ScreenToWorld(screen).xy()); };
    if (Input::mousePresent() && Input::GetMouseButtonDown(kMouseLeft) &&
        pressed(Input::mousePosition())) {
        // Returning here keeps a press that also arrives as a touch from clicking twice in one
        // frame.
        Click();
        return;
    }
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began && pressed(t.position)) {
            Click();
            return;
        }
}

}  // namespace dg
