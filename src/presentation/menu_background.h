#pragma once
#include "course/background_model.h"
#include "platform/ref.h"

namespace dg {

class Node;
class CourseBackground;

// The one sea picture behind every menu screen, kept while menus follow
// each other and dropped by the first screen that builds a course.
class MenuBackground {
  public:
    static constexpr float CAMERA_HALF_HEIGHT = 80;
    // Views of this width-to-height ratio and wider carry the scenery out to
    // their edges; phones held upright are far narrower and see the field
    // as it always was.
    static constexpr float WIDE_ASPECT = 0.75f;
    static constexpr float WIDE_FROM = CAMERA_HALF_HEIGHT * WIDE_ASPECT;  // half-width, units

    static BackgroundModel Model() { return {0, 0.6f, 1.0f, 0.5f}; }

    static void Show();
    static void Hide();
    static CourseBackground* current();
    // Widens the shown background to the main camera's view, when it is wide.
    static void FitToView();
    // Half the main camera's view width in world units (0 without a camera).
    static float ViewHalfWidth();

  private:
    static inline Ref<Node> _node;
};

}  // namespace dg
