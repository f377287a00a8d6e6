/*
 * Assembles the node tree that a scene of the game starts from. BuildSharedScene makes the camera,
 * UI, audio and Main nodes and then calls `top` with the root and Main, so that a caller can add
 * its own nodes and set fields on Main. BuildGameScene uses that hook to add Game, and applies the
 * server options after the scene stands.
 */
#include "shell/game_scene.h"

#include "editor/camera_controller.h"
#include "editor/course_editor.h"
#include "online/server_info.h"
#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "presentation/audio_manager.h"
#include "presentation/frame_time_display.h"
#include "presentation/material_image.h"
#include "shell/game.h"
#include "shell/main_behaviour.h"
#include "shell/story_playthrough.h"
#include "story/courses.h"
#include "story/story_autoplay.h"

namespace dg {

namespace {
// Interface units: a phone held upright, 720 wide and 1280 tall; wider
// screens keep that area in view and grow sideways.
constexpr Vec2 UI_REFERENCE{720, 1280};
}  // namespace

// The template is a local whose lambda holds `top` by reference, so it is good only during this
// call and must not be kept for a later Instantiate.
void BuildSharedScene(Scene& scene, const std::function<void(Node& root, Main& main)>& top) {
    Template root{"Scene", [&](Node& r) {
                      Node* camera = r.CreateChild("Main Camera");
                      camera->tag = "MainCamera";
                      camera->localPosition = {0, 40, -10};
                      camera->AddBehaviour<Camera>();
                      camera->AddBehaviour<CameraController>();

                      Node* canvas = r.CreateChild("UI");
                      Canvas* c = canvas->AddBehaviour<Canvas>();
                      c->referenceResolution = UI_REFERENCE;
                      c->scaleMode = CanvasScaleMode::Expand;
                      canvas->AddBehaviour<MaterialPass>();
                      r.CreateChild("EventSystem")->AddBehaviour<EventSystem>();

                      Node* audio = r.CreateChild("Audio");
                      // The manager and both of its sources share one node. Only the music source
                      // is set to loop.
                      auto* manager = audio->AddBehaviour<AudioManager>();
                      manager->musicSource = audio->AddBehaviour<MusicSource>();
                      manager->musicSource->loop = true;
                      manager->soundSource = audio->AddBehaviour<SoundSource>();

                      // Main is made before `top` runs because `top` receives it by reference. The
                      // FrameTime node comes after whatever `top` adds.
                      Main* main = r.CreateChild("Main")->AddBehaviour<Main>();
                      main->canvas = canvas;
                      top(r, *main);
                      r.CreateChild("FrameTime")->AddBehaviour<FrameTimeDisplay>();
                  }};
    scene.Instantiate(root);
}

// The static switches are set before any node is built. The autoplay gets the campaign folder only
// when the real campaign is loaded.
void BuildGameScene(Scene& scene, const GameOptions& options) {
    CourseEditor::developmentKeys = options.devKeys;
    // The stand-ins are not the courses the stored runs were made on.
    if (options.autoplayStory)
        StoryAutoPlay::Install(options.placeholderStory ? "" : Courses::CampaignFolder());
    BuildSharedScene(scene, [&](Node& r, Main& main) {
        main.placeholderStory = options.placeholderStory;
        Game* game = r.CreateChild("Game")->AddBehaviour<Game>();
        game->clearSave = options.clearSave;
        game->autoComplete = options.autoComplete;
        game->noSaveOnExit = options.noSaveOnExit;
        game->courseLinkId = options.courseLinkId;
        if (options.autoplayStory) r.CreateChild("Playthrough")->AddBehaviour<StoryPlaythrough>();
    });
    // Has to follow the build: ServerInfo::info is dereferenced unchecked and is there only once
    // Main exists.
    ApplyServerOptions(options);
}

void ApplyServerOptions(const GameOptions& options) {
    // The command line's server wins over the setting.
    if (!options.serverUrl.empty()) ServerInfo::info->baseUrl = options.serverUrl;
    // The option can only switch the flag on. Without it the flag keeps the value it had.
    if (options.offline) ServerInfo::info->simulateNoInternet = true;
    ServerInfo::LoadSettings();
}

}  // namespace dg
