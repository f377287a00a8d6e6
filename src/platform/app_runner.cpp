#include "platform/app_runner.h"

#include "platform/app_events.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace dg {

int RunApp(Backend& backend, Scene& scene, RunOptions& options) {
    Loop loop(scene);
    int exitCode = 0;
    backend.FrameSeconds();  // starts the frame timer
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        Input::BeginFrame();
        backend.PollEvents();
        std::vector<const ScriptEvent*> after;
        for (const ScriptEvent& e : options.script.EventsAt(frame)) {
            if (e.kind == ScriptEvent::Kind::Screenshot || e.kind == ScriptEvent::Kind::Dump)
                after.push_back(&e);
            else if (e.kind == ScriptEvent::Kind::State) {
                // Writes saved state behind the player's back: never in a window.
                if (backend.headless()) AppEvents::onStateCommand.Emit(e.text);
            } else
                ApplyInputEvent(e, Screen::height());
        }
        if (AppEvents::quitRequested) {
            AppEvents::onQuit.Emit();
            break;
        }
        loop.Frame(static_cast<float>(backend.FrameSeconds()));
        backend.Render(scene);
        for (const ScriptEvent* e : after) {
            if (e->kind == ScriptEvent::Kind::Dump) {
                if (options.dump) options.dump(frame);
            } else {
                std::string error;
                if (!backend.SaveScreenshot(e->text, error)) {
                    Log::Error(error);
                    exitCode = 1;
                }
            }
        }
        if (options.dumpFrames.count(frame) && options.dump) options.dump(frame);
        backend.LimitFrameRate(options.fps);
    }
    if (!AppEvents::quitRequested) AppEvents::onQuit.Emit();
    return exitCode;
}

}  // namespace dg
