/*
 * Builds a scene with one authoring host, an editor for a single file or a player for a list, runs
 * the app on it and works out the exit code. The course files are opened after the shared scene is
 * built and before the host is added, so a file that fails to open ends the function before
 * RunApp.
 */
#include "shell/authoring_mode.h"

#include <cstdio>

#include "editor/course_editor.h"
#include "platform/app_runner.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "shell/course_asset_editor.h"
#include "shell/game_scene.h"
#include "shell/play_course.h"
#include "shell/state_dump.h"

namespace dg {

int RunAuthoringMode(const GameOptions& options, Backend& backend, RunOptions& run) {
    CourseEditor::developmentKeys = options.devKeys;
    Scene scene;
    // The catalog that checks the files comes with the scene's Main.
    BuildSharedScene(scene, [](Node&, Main&) {});

    std::string error;
    Node* node = scene.CreateNode("Authoring");
    AuthoringHost* host = nullptr;
    if (!options.editPath.empty()) {
        auto file = std::make_unique<CourseFileAsset>();
        if (!file->Open(options.editPath, true, error)) {
            std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
            return 1;
        }
        auto* editor = node->AddBehaviour<CourseAssetEditor>();
        editor->asset = std::move(file);
        host = editor;
    } else {
        std::vector<CourseFileAsset> files(options.playPaths.size());
        // One file that fails refuses the whole list, as no host exists yet.
        for (size_t i = 0; i < files.size(); ++i)
            if (!files[i].Open(options.playPaths[i], false, error)) {
                std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
                return 1;
            }
        auto* play = node->AddBehaviour<PlayCourse>();
        play->save = options.saveOnPlay;
        play->courses = std::move(files);
        host = play;
    }

    run.dump = [&](int frame) {
        std::printf("%s\n", DumpState(scene, frame).dump().c_str());
        // Flushed each time, so that a program reading through a pipe gets the line without delay.
        std::fflush(stdout);
    };
    // The host can be destroyed during the run; the Ref lets the check below notice that.
    Ref<AuthoringHost> alive(host);
    int rc = RunApp(backend, scene, run);
    // A non-zero code from RunApp is kept as it is.
    if (rc == 0 && alive && alive->saveFailed()) rc = 1;
    return rc;
}

}  // namespace dg
