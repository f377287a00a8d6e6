// Controllers as SDL reports them, through a virtual controller: plugged in,
// pressed, tilted and pulled out, they reach Input as the game reads it.
#include "platform/window/sdl_gamepads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/input.h"

namespace dg {
namespace {

class SdlGamepadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    }
    void TearDown() override {
        for (SDL_Joystick* j : attached) SDL_JoystickClose(j);
        SDL_Quit();
        Input::Reset();
    }

    // A virtual controller with every standard button and axis; its device
    // index, or -1.
    int Attach() {
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) attached.push_back(SDL_JoystickOpen(index));
        return index;
    }
    // Hands every pending SDL event to the controllers, as the window's poll.
    void Poll() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.Handle(e);
    }
    void Frame() {
        Input::BeginFrame();
        Poll();
    }

    std::vector<SDL_Joystick*> attached;
    SdlGamepads pads;
};

TEST_F(SdlGamepadsTest, APluggedInControllerPressesTiltsAndGoes) {
    const int index = Attach();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = attached.back();
    Frame();
    ASSERT_TRUE(Input::gamepadConnected());

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    Frame();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A));
    EXPECT_NEAR(Input::gamepadAxisX(), -0.5f, 0.001f);
    EXPECT_TRUE(Input::gamepadInUse());

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A));
    EXPECT_TRUE(Input::GetPadButton(PadButton::DpadRight));
    EXPECT_EQ(Input::gamepadAxisX(), 1.0f);

    // Pulled out while the d-pad is held: gone, and nothing stays held.
    SDL_JoystickClose(joystick);
    attached.pop_back();
    SDL_JoystickDetachVirtual(index);
    Frame();
    EXPECT_FALSE(Input::gamepadConnected());
    EXPECT_TRUE(Input::GamepadRemoved());
    EXPECT_FALSE(Input::GetPadButton(PadButton::DpadRight));
    Frame();
    EXPECT_FALSE(Input::GamepadRemoved()) << "for one frame";
}

// Two controllers are two: pulling one out leaves the other's buttons working.
TEST_F(SdlGamepadsTest, TwoControllersComeAndGoApart) {
    const int first = Attach();
    const int second = Attach();
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_GE(second, 0) << SDL_GetError();
    Frame();
    SDL_JoystickClose(attached.front());
    attached.erase(attached.begin());
    SDL_JoystickDetachVirtual(first);
    Frame();
    EXPECT_TRUE(Input::GamepadRemoved());
    EXPECT_TRUE(Input::gamepadConnected());
    SDL_JoystickSetVirtualButton(attached.back(), SDL_CONTROLLER_BUTTON_START, 1);
    Frame();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Start));
}

}  // namespace
}  // namespace dg
