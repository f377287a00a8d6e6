// The headless script's "state" commands: the game's own save path, and
// never in a window.
#include <gtest/gtest.h>

#include "platform/app_events.h"
#include "platform/app_runner.h"
#include "platform/backend.h"
#include "platform/log.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class StateCommand : public testing::GameFixture {
  protected:
    SettingsStore& store() { return SettingsStore::Main(); }
    // Reads through a new Save, so the result is what reached the store and not what the running
    // game holds in memory. Absent progress reads as an empty list.
    StringList Progress() { return Save("test").LoadProgress().value_or(StringList{}); }
};

TEST_F(StateCommand, WritesThroughTheSavePathOrSaysWhatIsWrong) {
    StartGame();
    // The rows run in order against one running game, so each progress list is the total so far:
    // the 142 cleared by the first row is still expected after the last. Warnings are matched as
    // substrings, so a row may give just the start of the message.
    struct Case {
        const char* command;
        StringList progress;
        const char* flag;     // set afterwards, or null
        const char* warning;  // or null
    };
    const Case cases[] = {
        {"clear 142", {"142"}, nullptr, nullptr},
        {"clear 142", {"142"}, nullptr, nullptr},  // once only
        {"flag END_CINEMATIC", {"142"}, Save::END_CINEMATIC, nullptr},
        {"flag settings", {"142"}, nullptr, "no flag named settings"},
        {"clear", {"142"}, nullptr, "expected \"clear ID\" or \"flag NAME\""},
        {"clear 097 098", {"142"}, nullptr, "expected \"clear ID\""},
        {"erase everything", {"142"}, nullptr, "expected \"clear ID\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        LogCapture log;
        Game::RunStateCommand(c.command);
        EXPECT_EQ(Progress(), c.progress);
        if (c.flag) {
            EXPECT_EQ(store().GetInt(c.flag), 1);
        }
        // Exactly one line for a refused command and none for an accepted one. Being an ASSERT, it
        // also keeps the index below from reading an empty list.
        ASSERT_EQ(log.lines().size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_NE(log.lines()[0].text.find(c.warning), std::string::npos);
        }
    }
    // The refused flag name must not have been written as a key of its own.
    EXPECT_FALSE(store().HasKey("settings"));
}

// A backend that draws nothing, headless or not as asked.
class StubBackend : public Backend {
  public:
    // The headless answer is the one thing that differs between the two passes; frame time stays
    // fixed at a sixtieth of a second.
    explicit StubBackend(bool headless) : _headless(headless) {}
    bool Init(const BackendConfig&, std::string&) override { return true; }
    void PollEvents() override {}
    void Render(Scene&) override {}
    bool SaveScreenshot(const std::string&, std::string&) override { return true; }
    double FrameSeconds() override { return 1.0 / 60.0; }
    void LimitFrameRate(int) override {}
    bool headless() const override { return _headless; }

  private:
    bool _headless;
};

TEST_F(StateCommand, OnlyAHeadlessRunPassesThemOn) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        // Without this the flag and the clear stored by the headless pass would still be there in
        // the windowed pass, and would look like commands that were passed on.
        store().DeleteAll();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene, {});
        StubBackend backend(headless);
        RunOptions run;
        // Frames 0, 1 and 2, which is just enough to reach the commands placed on frames 1 and 2.
        run.frames = 3;
        std::string error;
        ASSERT_TRUE(run.script.Parse("1 state flag EDITOR_TUTORIAL\n2 state clear 142\n", error))
            << error;
        RunApp(backend, *scene, run);
        // The request is static and outlives the run, so it is lowered before the next pass.
        AppEvents::quitRequested = false;
        EXPECT_EQ(store().GetInt(Save::EDITOR_TUTORIAL), headless ? 1 : 0);
        EXPECT_EQ(Progress(), headless ? StringList{"142"} : StringList{});
    }
}

}  // namespace
}  // namespace dg
