/*
 * Runs the game in an SDL window: it sets up SDL, OpenGL, the overlay, input and sound, and then
 * draws a scene each frame. Init has to succeed before events are polled or a scene is rendered,
 * since both use objects it creates. PollEvents passes SDL's events to the overlay and the event
 * mapper; Render then reads the resulting Input and Screen state, draws into an offscreen target,
 * presents it and swaps the window. Screenshots are read back from that target. Teardown runs from
 * the destructor, also after an Init that stopped halfway.
 */
#include "platform/window/windowed_backend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <ctime>

#include "platform/audio/sdl_mixer_device.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/overlay.h"
#include "platform/paths.h"
#include "platform/render/camera.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderable.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/window/frame_target.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/imgui_overlay.h"
#include "platform/window/sdl_events.h"
#include "platform/window_requests.h"

namespace dg {

namespace {

// Picks the OpenGL ES profile and the touch-style input setup in Init.
bool IsPhone() {
    const char* platform = SDL_GetPlatform();
    return SDL_strcmp(platform, "Android") == 0 || SDL_strcmp(platform, "iOS") == 0;
}

// Uses local time to the second; the stamp takes 15 characters and its terminator, well within the
// buffer.
std::string ScreenshotPath() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return Paths::DataDir() + "/screenshots/driftgrid-" + stamp + ".png";
}

// Owns the window, the GL context and everything that depends on them. Shutdown releases these in
// an explicit order, because the reverse order of the members would not take the raw SDL handles
// into account.
class WindowedBackend : public Backend {
  public:
    ~WindowedBackend() override { Shutdown(); }

    bool Init(const BackendConfig& config, std::string& error) override;
    void PollEvents() override;
    void Render(Scene& scene) override;
    bool SaveScreenshot(const std::string& path, std::string& error) override;
    double FrameSeconds() override;
    void LimitFrameRate(int fps) override;
    bool headless() const override { return false; }

  private:
    void Shutdown();
    bool ToggleFullscreen();  // whether the window is now fullscreen

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::unique_ptr<SdlEventMapper> _events;
    std::unique_ptr<GlRenderer> _renderer;
    std::unique_ptr<FrameTarget> _target;
    ImGuiOverlay _overlay;
    SdlMixerDevice _audio;
    DrawList _drawList;
    // Set once SDL_Init has succeeded, so that Shutdown calls SDL_Quit only then.
    bool _sdlStarted = false;
    // Stays set while the window is minimised, so F12 pressed then is served by the next frame
    // drawn.
    bool _screenshotAsked = false;
    // Becomes true after the first presented frame; until then there is no picture to save.
    bool _drewFrame = false;
    // Counter value at the last FrameSeconds call; 0 means there was none.
    Uint64 _lastCounter = 0;
    // Counter value when LimitFrameRate last let a frame go; 0 means it hasn't yet.
    Uint64 _frameStart = 0;
};

bool WindowedBackend::Init(const BackendConfig& config, std::string& error) {
    // Keeps SDL from asking the X11 compositor to step aside for this window. SDL reads the hint
    // when it creates the window, so it has to be set first.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display available (") + SDL_GetError() +
                "); the game needs a display, or run it with --headless";
        return false;
    }
    // Set before the later checks, so that a failure in any of them still ends in SDL_Quit.
    _sdlStarted = true;
    // Without controllers the game still plays by pointer and keys.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("no game controllers: ") + SDL_GetError());
    // Without a display SDL quietly falls back to drawing nowhere; only take
    // that when it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // With SDL_VIDEODRIVER unset and the driver "offscreen", Init fails here; with the variable
    // set to "offscreen" it goes on.
    if (invisible && !(asked && SDL_strcmp(asked, driver) == 0)) {
        error =
            "no display available (is DISPLAY set?); the game needs a display, or run it with "
            "--headless";
        return false;
    }
    bool phone = IsPhone();
    // SDL applies these attributes when the window and its context are created, so they must come
    // before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        phone ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, phone ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The desktop kind of fullscreen covers the screen without changing the display mode.
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!_window) {
        error = std::string("could not open a window: ") + SDL_GetError();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    // The renderer, the frame target and the overlay below make GL calls, which need a current
    // context.
    SDL_GL_MakeCurrent(_window, _context);
    // Asks for buffer swaps in step with the display's refresh.
    SDL_GL_SetSwapInterval(1);

    _renderer = std::make_unique<GlRenderer>();
    if (!_renderer->Init(error)) return false;
    // Frames are drawn multisampled offscreen (FrameTarget), so the window's
    // own framebuffer needs no samples; on desktop GL the rasteriser's
    // multisampling switch is also set explicitly.
    if (epoxy_is_desktop_gl()) glEnable(GL_MULTISAMPLE);
    _target = std::make_unique<FrameTarget>();
    if (!_overlay.Init(_window, _context, error)) return false;
    // Only an overlay that started becomes the sink.
    Overlay::SetSink(&_overlay);

    _events = std::make_unique<SdlEventMapper>(_window);
    _events->UpdateScreen();
    Input::SetPhone(phone);
    Input::SetMousePresent(!phone);
    // On phones starting text input would bring up the on-screen keyboard.
    if (!phone) SDL_StartTextInput();
    _audio.Open();
    return true;
}

// The order matters: the sink is cleared before the overlay it points to shuts down, GL objects go
// while their context exists, the context goes before its window, and SDL_Quit comes last. The
// handles are tested first because Init may have failed before making them, and cleared afterwards
// so that they can't be freed twice.
void WindowedBackend::Shutdown() {
    _audio.Close();
    Overlay::SetSink(nullptr);
    _overlay.Shutdown();
    _target.reset();
    _renderer.reset();
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    _events.reset();  // closes the controllers while SDL still runs
    _context = nullptr;
    _window = nullptr;
    if (_sdlStarted) SDL_Quit();
    _sdlStarted = false;
}

// The returned state is the opposite of the one read before the switch. Callers need a window, and
// _events too, because the screen state is refreshed right after the change.
bool WindowedBackend::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    _events->UpdateScreen();
    return !full;
}

// Drains the whole queue. Both receivers get each event, the overlay first, whatever it does with
// it.
void WindowedBackend::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        _overlay.ProcessEvent(e);
        _events->Handle(e);
    }
}

// Window requests and keys are handled first, so the frame is drawn at the size they lead to.
// Sound, the draw list and the overlay pass run even while minimised; only the drawing is skipped.
void WindowedBackend::Render(Scene& scene) {
    // Read from Input, so that a scripted key press works like a real one.
    if (Input::GetKeyDown(Key::F11)) WindowRequests::onFullscreenToggled.Emit(ToggleFullscreen());
    // Toggles only when the wanted state differs, then clears the request so that it acts once. No
    // signal is emitted here, since the game itself asked.
    if (WindowRequests::fullscreen) {
        const bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (full != *WindowRequests::fullscreen) ToggleFullscreen();
        WindowRequests::fullscreen.reset();
    }
    if (Input::GetKeyDown(Key::F12)) _screenshotAsked = true;
    _audio.Update();
    _drawList.Clear();
    CollectDrawList(scene, _drawList);
    bool visible = !Screen::minimised();
    if (visible) _overlay.BeginFrame();
    // While minimised the pass still runs, but with no sink to receive its output.
    Overlay::SetSink(visible ? &_overlay : nullptr);
    Overlay::Pass(scene);
    _overlay.EndFrame();
    if (!visible) return;  // nothing to show; the last frame stays readable

    int w = Screen::width(), h = Screen::height();
    _target->Resize(w, h);
    _target->Bind();
    glViewport(0, 0, w, h);
    // An enabled scissor test would clip clears as well as drawing.
    glDisable(GL_SCISSOR_TEST);
    Camera* camera = Camera::main();

    GlRenderer::View view;
    view.clear = camera ? camera->clearColor : Color{0, 0, 0, 1};
    if (camera) {
        view.world = camera->ViewProjection();
        camera->PixelViewport(view.x, view.y, view.w, view.h);
        view.reorderWorld = camera->orthographic;
    } else {
        // No camera: ten world units across the screen's height, centred at the origin.
        Mat4 m;
        // Clip space is 2 units high, so 0.2 a unit shows ten. At 1600 by 900 the x factor is
        // 0.1125, which shows about 17.8 units across with square proportions. The zero below
        // flattens depth.
        m.at(0, 0) = 0.2f * h / w;
        m.at(1, 1) = 0.2f;
        m.at(2, 2) = 0;
        view.world = m;
        view.w = static_cast<float>(w);
        view.h = static_cast<float>(h);
    }
    _renderer->Draw(_drawList, view, w, h, GameClock::Time());
    // The camera's viewport may cover only part of the frame, while the overlay is drawn over all
    // of it.
    glViewport(0, 0, w, h);
    _overlay.Draw();
    _target->Present();
    SDL_GL_SwapWindow(_window);
    _drewFrame = true;

    if (_screenshotAsked) {
        _screenshotAsked = false;
        std::string path = ScreenshotPath(), error;
        if (SaveScreenshot(path, error))
            Log::Info("screenshot saved to " + path);
        else
            Log::Error(error);
    }
}

// Saves the last drawn frame, overlay included; an empty path gets a time-stamped name in the data
// folder. _drewFrame is tested first, which also keeps _target from being used before Init has
// made it.
bool WindowedBackend::SaveScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!_drewFrame || !_target->Read(rgba, w, h)) {
        error = "no frame has been drawn yet for the screenshot " + path;
        return false;
    }
    return WritePng(path.empty() ? ScreenshotPath() : path, rgba, w, h, error);
}

// The first call has nothing to measure from and reports a sixtieth of a second.
double WindowedBackend::FrameSeconds() {
    Uint64 now = SDL_GetPerformanceCounter();
    double seconds = _lastCounter ? static_cast<double>(now - _lastCounter) /
                                        static_cast<double>(SDL_GetPerformanceFrequency())
                                  : 1.0 / 60.0;
    _lastCounter = now;
    return seconds;
}

// Sleeps for what is left of the frame. With a counter of 1,000,000 ticks a second and 60 fps, a
// frame is 16,666 ticks; after 10,000 the remaining 6,666 become a 6 ms delay, rounded down. The
// new start is taken after the sleep, so a late frame isn't made up for by shorter ones. A limit
// of 0 or less returns at once.
void WindowedBackend::LimitFrameRate(int fps) {
    if (fps <= 0) return;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 frame = freq / static_cast<Uint64>(fps);
    Uint64 now = SDL_GetPerformanceCounter();
    if (_frameStart && now - _frameStart < frame) {
        Uint64 remaining = frame - (now - _frameStart);
        SDL_Delay(static_cast<Uint32>(remaining * 1000 / freq));
    }
    _frameStart = SDL_GetPerformanceCounter();
}

}  // namespace

// Only constructs the object; SDL is untouched until Init.
std::unique_ptr<Backend> CreateWindowedBackend() {
    return std::make_unique<WindowedBackend>();
}

}  // namespace dg
