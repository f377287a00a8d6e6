#pragma once
#include <string>

#include "platform/input.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_resources.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// A portrait screen at the reference resolution (one canvas unit is one
// pixel), a canvas and an event system, and a mouse to press with.
class UIFixture : public SceneFixture {
  protected:
    UIFixture() {
        Screen::Set(1080, 1920);
        UI::ResetResources();
        canvas = UI::CreateCanvas(*scene);
        events = scene->CreateNode("EventSystem")->AddBehaviour<EventSystem>();
        Input::SetMousePresent(true);
    }
    ~UIFixture() override { Screen::Set(1280, 720); }

    Node& root() { return canvas->node(); }

    // A plain-colour box that takes pointer hits, centred at `pos` from the canvas centre.
    Image* Box(Node& parent, const std::string& name, Vec2 pos, Vec2 size) {
        return UI::CreateImage(parent, name, "", Color{1, 1, 1, 1}, pos, size);
    }

    void MoveTo(Vec2 p) {
        Input::SetMousePosition(p);
        Frame();
    }
    void Press(Vec2 p) {
        Input::SetMousePosition(p);
        Input::SetMouseButton(kMouseLeft, true);
        Frame();
    }
    void Release() {
        Input::SetMouseButton(kMouseLeft, false);
        Frame();
    }
    // Press, move in `steps` frames to `to`, release there.
    void DragFrom(Vec2 from, Vec2 to, int steps = 6) {
        Press(from);
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
        Release();
    }

    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

}  // namespace dg::testing
