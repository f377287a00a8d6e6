// How many frames pass from an SDL event to the control it reaches: the
// events are turned into input as the windowed game polls them, before a
// frame, and the control answers in that very frame.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "driving/car.h"
#include "editor_fixture.h"
#include "platform/ui/rect_transform.h"
#include "platform/window/sdl_events.h"
#include "presentation/press_button.h"
#include "runs/run_courses.h"

namespace dg::testing {
namespace {

using State = CourseEditor::State;

SDL_Event KeyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

// (x, y) in window points from the top left, as SDL gives them.
SDL_Event MouseEvent(Vec2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    return e;
}

SDL_Event FingerEvent(Vec2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / static_cast<float>(Screen::width());
    e.tfinger.y = at.y / static_cast<float>(Screen::height());
    return e;
}

SDL_Event PadButtonEvent(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event StickEvent(float x) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = static_cast<Sint16>(x * 32767);
    return e;
}

class InputLatencyTest : public EditorFixture {
  protected:
    InputLatencyTest() : mapper(nullptr) {}

    void PrePlay() {
        Open(StraightRoad());
        editor->ToPrePlay();
        Frames(2);
    }
    void Playing() {
        // The mouse rests in the middle: the car goes straight on.
        Input::SetMousePosition({static_cast<float>(Screen::width()) / 2, 300});
        PrePlay();
        editor->ToPlayMode();
        Frames(5);
    }
    // The point of a button in window points from the top left.
    Vec2 WindowPointOf(PressButton* b) {
        canvas->UpdateLayout();
        const Vec2 c = b->node().GetBehaviour<RectTransform>()->screenRect().center();
        return {c.x, static_cast<float>(Screen::height()) - c.y};
    }
    // Frames from the poll that handled `events` until `reacted` holds;
    // 1 is the frame right after the poll.
    int FramesUntil(const std::vector<SDL_Event>& events, const std::function<bool()>& reacted) {
        for (const SDL_Event& e : events) mapper.Handle(e);
        for (int frames = 1; frames <= 10; ++frames) {
            Frame();
            if (reacted()) return frames;
        }
        return -1;
    }

    SdlEventMapper mapper;  // no window: the events carry what it needs
};

TEST_F(InputLatencyTest, EveryControlAnswersInTheFrameAfterItsEvent) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::function<std::vector<SDL_Event>()> events;
        std::function<bool()> reacted;
    };
    const auto playing = [this] { return editor->state() == State::PLAY_MODE; };
    const auto paused = [this] { return editor->RunPaused(); };
    const auto turning = [this] { return editor->car()->control() != 0; };
    const Vec2 middle{360, 640};
    const std::vector<Case> cases = {
        {"Space starts the run", [this] { PrePlay(); },
         [] { return std::vector{KeyEvent(SDLK_SPACE, true)}; }, playing},
        {"a mouse press starts the run", [this] { PrePlay(); },
         [&] { return std::vector{MouseEvent(middle, true)}; }, playing},
        {"a finger starts the run", [this] { PrePlay(); },
         [&] { return std::vector{FingerEvent(middle, true)}; }, playing},
        {"a quick tap (down and up in one poll) starts the run", [this] { PrePlay(); },
         [&] {
             return std::vector{FingerEvent(middle, true), FingerEvent(middle, false)};
         },
         playing},
        {"the controller's A starts the run",
         [this] {
             Input::AddGamepad();
             PrePlay();
         },
         [] { return std::vector{PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true)}; }, playing},
        {"Escape pauses", [this] { Playing(); },
         [] { return std::vector{KeyEvent(SDLK_ESCAPE, true)}; }, paused},
        {"Start pauses",
         [this] {
             Input::AddGamepad();
             Playing();
         },
         [] { return std::vector{PadButtonEvent(SDL_CONTROLLER_BUTTON_START, true)}; }, paused},
        {"Left turns the wheels", [this] { Playing(); },
         [] { return std::vector{KeyEvent(SDLK_LEFT, true)}; }, turning},
        {"the stick turns the wheels",
         [this] {
             Input::AddGamepad();
             Playing();
         },
         [] { return std::vector{StickEvent(-0.8f)}; }, turning},
        {"a button's release clicks it",
         [this] {
             Open(StraightRoad());
             Run(1.0);  // the panel is in
             mapper.Handle(MouseEvent(WindowPointOf(editor->ui()->eraseButton), true));
             Frames(2);
         },
         [this] {
             return std::vector{MouseEvent(WindowPointOf(editor->ui()->eraseButton), false)};
         },
         [this] { return editor->eraseMode(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_FALSE(c.reacted());
        EXPECT_EQ(FramesUntil(c.events(), c.reacted), 1);
        // Let go of everything, as a player would, before the next case.
        for (const SDL_Event& e : c.events()) {
            SDL_Event up = e;
            if (e.type == SDL_KEYDOWN) up.type = SDL_KEYUP;
            if (e.type == SDL_MOUSEBUTTONDOWN) up.type = SDL_MOUSEBUTTONUP;
            if (e.type == SDL_FINGERDOWN) up.type = SDL_FINGERUP;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) up.type = SDL_CONTROLLERBUTTONUP;
            mapper.Handle(up);
        }
        Frames(2);
        editor->Dispose();
        editor.reset();
        host = FakeHost{};
        Input::Reset();
        Input::SetMousePresent(true);
        Frames(30);  // a pause card goes with its run
    }
}

}  // namespace
}  // namespace dg::testing
