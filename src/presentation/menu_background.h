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

    static BackgroundModel Model() { return {0, 0.6f, 1.0f, 0.5f}; }

    static void Show();
    static void Hide();
    static CourseBackground* current();

  private:
    static inline Ref<Node> _node;
};

}  // namespace dg
