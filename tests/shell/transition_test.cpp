/*
 * Drives screen changes frame by frame and checks their order: the overlay covers the display, the
 * old screen ends, the new one starts, and the overlay uncovers. Small test screens write their
 * start, data and end to a shared log, while the lock and the overlay's scale show which phase is
 * running. The game is already on the main menu when a test body begins, and that screen writes
 * nothing to the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_clock.h"
#include "screens/overlay_ui.h"
#include "services/context.h"
#include "shell/main_menu_screen.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

// Shared by every TestScreen instantiation and kept between tests, so the fixture clears it before
// each one.
std::vector<std::string> g_log;

// N makes each screen a type of its own, which TransitionTo needs as its template argument, and
// gives it a name the tests can compare.
template <int N>
struct TestScreen : ScreenController {
    void Start(std::any data) override {
        g_log.push_back(TypeName() + ".start@" + std::to_string(GameClock::Time()));
        // The pointer form of any_cast gives null for an empty value or another type instead of
        // throwing, so a request without a string logs just the start line.
        if (auto* s = std::any_cast<std::string>(&data)) g_log.push_back("data=" + *s);
    }
    // The co_return makes this a coroutine that finishes without waiting, so ending a test screen
    // adds no frames to the counts below.
    Routine End() override {
        g_log.push_back(TypeName() + ".end");
        co_return;
    }
    std::string TypeName() const override { return "Screen" + std::to_string(N); }
};

class Transitions : public testing::GameFixture {
  protected:
    Transitions() { g_log.clear(); }
    void SetUp() override { StartGame(); }
    // Needs an existing overlay, so call it after the first cover has begun; right after the start
    // the instance is still null.
    float Scale() const { return OverlayUI::instance->material()->GetFloat("_Scale"); }
};

TEST_F(Transitions, FirstScreenStartsWithoutCover) {
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->TypeName(), "MainMenuScreen");
    EXPECT_EQ(OverlayUI::instance, nullptr);
    EXPECT_FALSE(ScreenManager::locked);
}

TEST_F(Transitions, CoverEndStartUncover) {
    Game::TransitionTo<TestScreen<1>>(std::string("hello"));
    EXPECT_TRUE(ScreenManager::locked);
    ASSERT_NE(OverlayUI::instance, nullptr);
    // The change of screen falls on frame 60 of the request: after 59 frames the menu is still
    // current, and one more frame brings Screen1.
    Frames(59);
    EXPECT_EQ(current()->TypeName(), "MainMenuScreen");  // still covering
    Frame();
    ASSERT_EQ(current()->TypeName(), "Screen1");
    // The start line and the data line. The menu that ended leaves no entry.
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[1], "data=hello");
    EXPECT_GT(Scale(), 290.0f);  // covered while the screen starts (applied a frame late)
    Frames(59);
    EXPECT_TRUE(ScreenManager::locked);  // uncovering
    Frames(2);
    EXPECT_FALSE(ScreenManager::locked);
    EXPECT_FALSE(OverlayUI::instance->node().activeSelf());
    EXPECT_LT(Scale(), 1.0f);
}

TEST_F(Transitions, RequestsDuringATransitionOrItsUncoverAreDropped) {
    Game::TransitionTo<TestScreen<1>>();
    Frames(10);
    Game::TransitionTo<TestScreen<2>>();  // during the cover
    // Ten frames plus these sixty make 70, past the change at frame 60 but still inside the
    // uncover, so the next request also meets the lock.
    Frames(60);
    EXPECT_EQ(current()->TypeName(), "Screen1");
    Game::TransitionTo<TestScreen<3>>();  // during the uncover
    Frames(200);
    EXPECT_EQ(current()->TypeName(), "Screen1");
    // One start and nothing else: a dropped request is not queued for later, even 200 frames on.
    EXPECT_EQ(g_log.size(), 1u);
    Game::TransitionTo<TestScreen<2>>();  // idle again: accepted
    Frames(60);
    EXPECT_EQ(current()->TypeName(), "Screen2");
}

TEST_F(Transitions, CoveringAnAlreadyCoveredDisplayCostsNothing) {
    Context::StartRoutine(OverlayUI::Cover());
    // Lets the cover finish by itself. No frame runs between the request below and its check, so
    // the whole change must happen inside the call.
    Frames(61);
    Game::TransitionTo<TestScreen<1>>();
    // The cover step finishes at once: the old screen ends and the new one
    // starts inside the request.
    EXPECT_EQ(current()->TypeName(), "Screen1");
}

TEST_F(Transitions, SpinnerShowsOnlyAfterSixSecondsOfCover) {
    Context::StartRoutine(OverlayUI::Cover());
    Node* spinner = OverlayUI::instance->spinner;
    ASSERT_NE(spinner, nullptr);
    // The two runs add up to 5.9 and then 6.1 seconds, one on each side of the six-second limit.
    Run(5.9);
    EXPECT_FALSE(spinner->activeSelf());
    Run(0.2);
    EXPECT_TRUE(spinner->activeSelf());
    Context::StartRoutine(OverlayUI::Hide());
    Frame();
    EXPECT_FALSE(spinner->activeSelf());  // gone as soon as the uncover starts
}

TEST_F(Transitions, OverlayDrawsAboveOtherUiAndTurns) {
    Game::TransitionTo<TestScreen<1>>();
    Node* overlay = &OverlayUI::instance->node();
    Node* ui = overlay->parent();
    ASSERT_NE(ui, nullptr);
    // A child added later lands behind the overlay in the list; one frame must put the overlay
    // last again.
    ui->CreateChild("late widget");
    Frame();
    EXPECT_EQ(ui->child(ui->childCount() - 1), overlay);
    Run(0.5);
    EXPECT_NEAR(overlay->localRotation, 25.0f, 1.0f);  // 50 degrees a second
}

TEST_F(Transitions, RestartCurrentReplaysTheLastRequest) {
    Game::TransitionTo<TestScreen<1>>(std::string("again"));
    // Long enough for both cover and uncover to finish. A restart asked for while the manager is
    // locked would be dropped.
    Run(2.1);
    Game::game->screenManager()->RestartCurrent();
    Run(2.1);
    EXPECT_EQ(current()->TypeName(), "Screen1");
    // The data is logged once per start, so twice shows that the restart passed the original
    // argument again. The end appears once because the second Screen1 is still running.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "data=again"), 2);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Screen1.end"), 1);
}

TEST_F(Transitions, MainMenuArgsChooseThePage) {
    struct Case {
        std::any data;
        bool online;
    };
    // Data of another type, or none at all, must open the menu on its ordinary page, just as
    // Args{false} does.
    const Case cases[] = {{MainMenuScreen::Args{true}, true},
                          {MainMenuScreen::Args{false}, false},
                          {std::string("junk"), false},
                          {std::any(), false}};
    for (const Case& c : cases) {
        Game::TransitionTo<MainMenuScreen>(c.data);
        Run(2.1);
        auto* menu = dynamic_cast<MainMenuScreen*>(current());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->openedOnOnline(), c.online);
    }
}

}  // namespace
}  // namespace dg
