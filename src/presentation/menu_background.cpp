#include "presentation/menu_background.h"

#include <cmath>

#include "platform/behaviour.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "presentation/course_background.h"

namespace dg {

namespace {
// Keeps the menu sea as wide as the window while it is shown, however the
// window is resized.
class WideMenuScenery : public Behaviour {
  public:
    WideMenuScenery() { _hooks = kFrameHook; }
    void OnFrame() override { MenuBackground::FitToView(); }
};
}  // namespace

CourseBackground* MenuBackground::current() {
    Node* n = _node.get();
    return n && n->isAlive() ? n->GetBehaviour<CourseBackground>() : nullptr;
}

void MenuBackground::Show() {
    if (current() || !Scene::Current()) return;
    Node* n = Scene::Current()->CreateNode("Background");
    _node = Ref<Node>(n);
    n->AddBehaviour<CourseBackground>()->Generate(Model());
    n->AddBehaviour<WideMenuScenery>();
    if (Camera* camera = Camera::main()) {
        camera->orthographicSize = CAMERA_HALF_HEIGHT;
        camera->node().localRotation = 0;
    }
    FitToView();
}

float MenuBackground::ViewHalfWidth() {
    Camera* camera = Camera::main();
    return camera ? camera->orthographicSize * camera->aspect() : 0;
}

void MenuBackground::FitToView() {
    CourseBackground* background = current();
    Camera* camera = Camera::main();
    float halfWidth = ViewHalfWidth();
    // A phone held upright sees the field as it always has.
    if (!background || !camera || halfWidth < WIDE_FROM) return;
    // The sea trails a camera that moved sideways (parallax): reach past that too.
    float lag = std::fabs(camera->node().WorldPosition().x - background->node().WorldPosition().x);
    background->Widen(halfWidth + lag);
}

void MenuBackground::Hide() {
    if (Node* n = _node.get(); n && n->isAlive()) n->Destroy();
    _node.reset();
}

}  // namespace dg
