/*
 * Sets up the scene that interface tests run in and gives them pointer actions that run the frames
 * needed to take effect. The constructor points the global assets and colours at the fixture's own
 * members, and the destructor takes them back, so one fixture at a time can hold them.
 */
#pragma once
#include <memory>

#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/audio_manager.h"
#include "presentation/presentation_content.h"
#include "services/assets.h"
#include "services/colors.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// A canvas one unit per pixel (720 x 1280), an event system, the audio node
// and the widget templates; the mouse drives the pointer.
class UIFixture : public SceneFixture {
  protected:
    UIFixture() {
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        Screen::Set(720, 1280);
        RegisterWidgetTemplates(table);
        Assets::assets = &table;
        Colors::colors = &colors;
        canvas = UI::CreateCanvas(*scene, nullptr, {720, 1280});
        scene->CreateNode("EventSystem")->AddBehaviour<EventSystem>();
        Node* audio = scene->CreateNode("Audio");
        auto* manager = audio->AddBehaviour<AudioManager>();
        manager->musicSource = audio->AddBehaviour<MusicSource>();
        sound = manager->soundSource = audio->AddBehaviour<SoundSource>();
        Input::SetMousePresent(true);
    }
    ~UIFixture() override {
        // The globals point into this object, so they are cleared before its members are
        // destroyed.
        Assets::assets = nullptr;
        Colors::colors = nullptr;
        Screen::Set(1280, 720);
    }

    Vec2 CenterOf(const Node& n) {
        // The rectangle comes from the layout, so that is brought up to date first; the node needs
        // a RectTransform.
        canvas->UpdateLayout();
        return n.GetBehaviour<RectTransform>()->screenRect().center();
    }
    void MoveTo(Vec2 p) {
        Input::SetMousePosition(p);
        Frame();
    }
    void Press(Vec2 p) {
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, true);
        Frame();
    }
    void Release() {
        Input::SetMouseButton(0, false);
        Frame();
    }
    // Press and release land in separate frames, so the button is seen down before it is seen up.
    void Click(Vec2 p) {
        Press(p);
        Release();
    }

    Assets table;
    Colors colors;
    Canvas* canvas = nullptr;
    SoundSource* sound = nullptr;
};

}  // namespace dg::testing
