/*
 * Registers the course layers and templates, builds the one course file given in the options, and
 * either prints the result or runs it in a window.
 */
#include "shell/viewer_mode.h"

#include <cstdio>

#include "course/course_templates.h"
#include "course/entities.h"
#include "platform/app_runner.h"
#include "platform/backend.h"
#include "platform/scene.h"
#include "shell/course_viewer.h"

namespace dg {

int RunViewerMode(const GameOptions& options, Backend& backend, RunOptions& run) {
    // Static because Register is handed its address, which must stay valid after this function
    // returns.
    static Entities catalog;
    RegisterCourseLayers();
    RegisterCourseTemplates(catalog);
    Entities::Register(&catalog);
    Entities::Initialize();

    Scene scene;
    if (backend.headless()) {
        std::string out;
        int rc = RunCourseViewerHeadless(scene, options.viewPath, out);
        std::printf("%s\n", out.c_str());
        return rc;
    }
    std::string error;
    if (!BuildCourseViewerScene(scene, options.viewPath, error)) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        return 1;
    }
    return RunApp(backend, scene, run);
}

}  // namespace dg
