/*
 * Checks scripts of timed input. Parse turns lines of a frame number and a command into
 * ScriptEvents looked up by frame, Load does the same from a file, and ApplyInputEvent passes an
 * event on to Input or AppEvents. Bad input makes Parse and Load return false with a message in
 * the error string. Input is state shared by the whole process, so the test that applies events
 * resets it before and after.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.source, error)) << c.source;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.source << " -> " << error;
        EXPECT_TRUE(s.empty());
    }
}

// Paths that are no script file end in a message, never an abort or a
// script that grows without end.
TEST(InputScriptTest, FilesThatCannotBeReadAreReported) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("dg_script_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ok.script") << "2 dump\n";
    struct Case {
        std::string path;
        const char* mentions;
    };
    // /proc/self/mem opens but fails on the first read, since nothing is mapped at address 0.
    // /dev/zero never ends, so the size limit has to be applied while reading.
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
    // The click moves and presses on frame 3 and releases on 4; the key goes down on 4 and up on
    // 5. Frame 4 thus holds two events, in the order of their lines, and the last frame is 5
    // although no line names it.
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
    // Adding the negated flag counts losses only; gaining focus would add 0.
    auto a = AppEvents::onFocus.Connect([&](bool gained) { focusLost += !gained; });
    auto b = AppEvents::onPause.Connect([&](bool p) { paused += p; });
    // 720 is the window height. Script y counts down from the top, so 20 becomes 720 - 20 = 700.
    for (const ScriptEvent& e : s.EventsAt(0)) ApplyInputEvent(e, 720);
    EXPECT_EQ(Input::mousePosition(), (Vec2{10, 700}));
    EXPECT_TRUE(Input::GetMouseButtonDown(kMouseLeft));
    EXPECT_EQ(focusLost, 1);
    EXPECT_EQ(paused, 1);
    Input::Reset();
}

}  // namespace
}  // namespace dg
