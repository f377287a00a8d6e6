/*
 * Turns script text into input events by frame and checks what the game then reads from them.
 * Parse or Load fills an InputScript, EventsAt gives the events of one frame, and ApplyInputEvent
 * hands each on to Input or AppEvents. Input is static state shared by the tests, so those that
 * touch it reset it at both ends. When frames are played, Input::BeginFrame comes before the
 * frame's events, since it ends one-frame signals such as a button's release.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/app_events.h"
#include "platform/input.h"

namespace dg {
namespace {

TEST(InputScriptTest, MalformedLinesAreRejectedWithTheLineNumber) {
    struct Case {
        std::string source;
        const char* mentions;
    };
    // The second source shows that comment lines count towards the line number. The standard
    // number parsers accept nan, so refusing it is a rule of its own, and the long row of nines
    // does not fit in 64 bits.
    const Case cases[] = {
        {"10 mouse move 1", "line 1"},
        {"# ok\nabc mouse move 1 2", "line 2"},
        {"-3 dump", "frame number"},
        {"5 key down NotAKey", "unknown key"},
        {"5 warp 1 2", "unknown command"},
        {"5 click 1 2 3", "unexpected words"},
        {"5 touch begin x 1 2", "ID X Y"},
        {"5 mouse move nan 2", "X Y"},
        {"5 text unquoted", "quoted"},
        {"99999999999999999999 dump", "frame number"},
        {"5 screenshot", "file path"},
        {"1 text \"" + std::string(5000, 'a') + "\"", "longer than 4 KB"},
        {"5 pad wiggle", "add, remove, axis or button"},
        {"5 pad axis y 0.5", "axis takes x"},
        {"5 pad axis x 1.5", "from -1 to 1"},
        {"5 pad axis x", "from -1 to 1"},
        {"5 pad button x down", "unknown pad button"},
        {"5 pad button a hold", "down, up or press"},
        {"5 pad add 2", "unexpected words"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.source, error)) << c.source;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.source << " -> " << error;
        // A refused script is left empty, so nothing of it can be played by mistake.
        EXPECT_TRUE(s.empty());
    }
}

// Paths that are no script file end in a message, never an abort or a
// script that grows without end.
TEST(InputScriptTest, FilesThatCannotBeReadAreReported) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("dg_script_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ok.script") << "2 dump\n";
    struct Case {
        std::string path;
        const char* mentions;
    };
    // The last two paths open without trouble. Reading /proc/self/mem fails at offset 0, where
    // nothing is mapped, and /dev/zero never comes to an end, so the limit has to hold for the
    // bytes read and not for the size the system reports.
    const Case cases[] = {
        {dir.string(), "it is a directory"},
        {(dir / "missing").string(), "No such file or directory"},
        {"/proc/self/mem", "Input/output error"},
        {"/dev/zero", "larger than 16 MB"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Load(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.path << " -> " << error;
    }
    InputScript s;
    std::string error;
    EXPECT_TRUE(s.Load((dir / "ok.script").string(), error)) << error;
    EXPECT_EQ(s.lastFrame(), 2);
    fs::remove_all(dir);
}

TEST(InputScriptTest, ClickAndPressSpanTwoFrames) {
    InputScript s;
    std::string error;
    // A click moves the mouse first, so that the press lands at the new position, and lets go one
    // frame later. Frame 4 thus holds two events, the mouse release ahead of the key, and the key
    // goes up in frame 5, past the last frame the script names.
    ASSERT_TRUE(s.Parse("3 click 100 50\n# comment\n\n4 key press Escape\n", error)) << error;
    ASSERT_EQ(s.EventsAt(3).size(), 2u);
    EXPECT_EQ(s.EventsAt(3)[0].kind, ScriptEvent::Kind::MouseMove);
    EXPECT_EQ(s.EventsAt(3)[1].kind, ScriptEvent::Kind::MouseDown);
    ASSERT_EQ(s.EventsAt(4).size(), 2u);
    EXPECT_EQ(s.EventsAt(4)[0].kind, ScriptEvent::Kind::MouseUp);
    EXPECT_EQ(s.EventsAt(5)[0].kind, ScriptEvent::Kind::KeyUp);
    EXPECT_EQ(s.lastFrame(), 5);
}

TEST(InputScriptTest, CoordinatesTurnIntoBottomLeftOriginAndLifecycleEventsFire) {
    Input::Reset();
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("0 mouse down left 10 20\n0 focus lost\n0 pause\n", error)) << error;
    int focusLost = 0, paused = 0;
    // Adding the negated flag counts losses of focus only; a gain adds 0.
    auto a = AppEvents::onFocus.Connect([&](bool gained) { focusLost += !gained; });
    auto b = AppEvents::onPause.Connect([&](bool p) { paused += p; });
    // 720 is the height that y is turned over in: 20 from the top becomes 720 - 20 = 700 from the
    // bottom.
    for (const ScriptEvent& e : s.EventsAt(0)) ApplyInputEvent(e, 720);
    EXPECT_EQ(Input::mousePosition(), (Vec2{10, 700}));
    EXPECT_TRUE(Input::GetMouseButtonDown(kMouseLeft));
    EXPECT_EQ(focusLost, 1);
    EXPECT_EQ(paused, 1);
    Input::Reset();
}

// A controller's lines, frame by frame, as the game sees them: plugged in,
// the stick tilted, A pressed for one frame, Start held, pulled out.
TEST(InputScriptTest, PadLinesDriveTheController) {
    Input::Reset();
    InputScript s;
    std::string error;
    ASSERT_TRUE(
        s.Parse("0 pad add\n1 pad axis x -0.5\n1 pad button a press\n"
                "2 pad button start down\n3 pad remove\n",
                error))
        << error;
    struct Seen {
        bool connected, removed;
        float axis;
        bool aDown, aHeld, startHeld, startUp;
    };
    // Row f is what Input shows after the events of frame f. The tilt stays at -0.5 in row 2
    // without a new line, as an axis keeps its value, while A's press has ended. In row 3 Start
    // counts as released though no line lifts it.
    const Seen expected[] = {
        {true, false, 0, false, false, false, false},
        {true, false, -0.5f, true, true, false, false},
        {true, false, -0.5f, false, false, true, false},
        // The last one gone lets go of everything it held.
        {false, true, 0, false, false, false, true},
        {false, false, 0, false, false, false, false},
    };
    // Frame 4 lies past the last line, so it shows the removal and the release lasting one frame
    // only.
    for (int f = 0; f < static_cast<int>(std::size(expected)); ++f) {
        Input::BeginFrame();
        for (const ScriptEvent& e : s.EventsAt(f)) ApplyInputEvent(e, 720);
        const Seen& x = expected[f];
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(Input::gamepadConnected(), x.connected);
        EXPECT_EQ(Input::GamepadRemoved(), x.removed);
        EXPECT_EQ(Input::gamepadAxisX(), x.axis);
        EXPECT_EQ(Input::GetPadButtonDown(PadButton::A), x.aDown);
        EXPECT_EQ(Input::GetPadButton(PadButton::A), x.aHeld);
        EXPECT_EQ(Input::GetPadButton(PadButton::Start), x.startHeld);
        EXPECT_EQ(Input::GetPadButtonUp(PadButton::Start), x.startUp);
    }
    Input::Reset();
}

// The controller steers only while it is the device in use: the mouse
// moving or pressing takes over, a stick at rest does not take it back.
TEST(InputScriptTest, TheDeviceInUseIsTheOneThatLastMoved) {
    // No frames are begun here: each call must change the device in use at once.
    Input::Reset();
    Input::SetMousePosition({100, 100});
    Input::SetGamepadAxisX(0.9f);
    EXPECT_FALSE(Input::gamepadInUse()) << "no controller yet";
    Input::AddGamepad();
    EXPECT_FALSE(Input::gamepadInUse()) << "plugged in, not touched";
    // The stick takes over by its distance from the centre, whichever the side: 0.05 is too
    // little, -0.6 is enough.
    Input::SetGamepadAxisX(0.05f);
    EXPECT_FALSE(Input::gamepadInUse()) << "a stick at rest wobbles";
    Input::SetGamepadAxisX(-0.6f);
    EXPECT_TRUE(Input::gamepadInUse());
    // Reporting the old position again is not a movement; only a changed one takes over.
    Input::SetMousePosition({100, 100});
    EXPECT_TRUE(Input::gamepadInUse()) << "the mouse did not move";
    Input::SetMousePosition({140, 100});
    EXPECT_FALSE(Input::gamepadInUse());
    Input::SetPadButton(PadButton::B, true);
    EXPECT_TRUE(Input::gamepadInUse());
    Input::TouchBegin(0, {5, 5});
    EXPECT_FALSE(Input::gamepadInUse());
    Input::Reset();
}

}  // namespace
}  // namespace dg
