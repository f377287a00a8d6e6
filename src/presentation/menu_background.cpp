#include "presentation/menu_background.h"

#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "presentation/course_background.h"

namespace dg {

CourseBackground* MenuBackground::current() {
    Node* n = _node.get();
    return n && n->isAlive() ? n->GetBehaviour<CourseBackground>() : nullptr;
}

void MenuBackground::Show() {
    if (current() || !Scene::Current()) return;
    Node* n = Scene::Current()->CreateNode("Background");
    _node = Ref<Node>(n);
    n->AddBehaviour<CourseBackground>()->Generate(Model());
    if (Camera* camera = Camera::main()) {
        camera->orthographicSize = CAMERA_HALF_HEIGHT;
        camera->node().localRotation = 0;
    }
}

void MenuBackground::Hide() {
    if (Node* n = _node.get(); n && n->isAlive()) n->Destroy();
    _node.reset();
}

}  // namespace dg
