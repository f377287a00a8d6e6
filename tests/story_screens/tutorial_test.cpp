// The driving tutorial: its band and checkpoints, where crashed cars come
// back, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "course/course_model.h"
#include "driving/car.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/overlay.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/ui/label.h"
#include "services/player_settings.h"
#include "services/steering_hint_text.h"
#include "shell/main_menu_screen.h"
#include "shell/tutorial_screen.h"
#include "shell/tutorial_ui.h"
#include "story_game_fixture.h"

namespace dg {
namespace {

using testing::StoryGameFixture;

// The grid is scanned cell by cell, where 2 marks the finish and 1 a start. Columns 29 to 50
// inclusive, 22 in all, form the band, and a cell outside it must be 0. What else lies inside the
// band is left open here.
TEST(TutorialCourse, BandCoversStartAndFinishOfTheEmptyCourse) {
    const CourseModel model = TutorialScreen::BuildCourse();
    const Grid& g = *model.groundLayer->ids;
    int finishes = 0, starts = 0;
    for (int x = 0; x < model.Width(); ++x) {
        for (int y = 0; y < model.Height(); ++y) {
            // A comparison adds 0 or 1, so both sums count matching cells over the whole grid.
            finishes += g(x, y) == 2;
            starts += g(x, y) == 1;
            const bool band = x >= 29 && x <= 50;
            if (!band) {
                EXPECT_EQ(g(x, y), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(starts, 0);
    // Exactly one finish cell, together with the check of (36, 346), means that no other cell can
    // end the course.
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(g(36, 346), 2);
}

// The expected values follow 40 + 0.8 * r * j / 17. For j = 8 and r = -10 that is 40 - 64 / 17,
// about 36.24.
TEST(TutorialCourse, CheckpointsWanderFurtherAsTheyClimb) {
    // j / 17 as a fraction: the first stays on the middle, the last nearly
    // reaches 0.8 r away; whole-number division would keep all on the middle.
    struct Case {
        int j;
        // Sideways reach with a sign: a negative r puts the checkpoint left of the middle column
        // 40, a positive one right of it.
        float r;
        float x;
    } cases[] = {{0, 10, 40},
                 {1, 10, 40 + 8.0f / 17},
                 {8, -10, 40 - 64.0f / 17},
                 {16, 10, 40 + 128.0f / 17},
                 {16, -10, 40 - 128.0f / 17}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TutorialScreen::CheckpointX(c.j, c.r), c.x) << c.j << " " << c.r;
}

// The scale grows from 0, overshoots to 1.2 at 0.75 and comes back to 1 at time 1. At 0.9 it must
// still be above 1, so the way back is gradual and not a jump.
TEST(TutorialCourse, CheckpointPopSettlesAtFullSize) {
    EXPECT_FLOAT_EQ(TutorialNode::PopScale(0), 0);
    EXPECT_NEAR(TutorialNode::PopScale(0.75f), 1.2f, 1e-5f);
    EXPECT_NEAR(TutorialNode::PopScale(1), 1.0f, 1e-5f);
    EXPECT_GT(TutorialNode::PopScale(0.9f), 1.0f);
}

class Tutorial : public StoryGameFixture {
  protected:
    // One frame runs with the button down and one with it up, so the game sees both states and the
    // next call is a new press again.
    void Press() {
        Input::SetMousePresent(true);
        Input::SetMouseButton(kMouseLeft, true);
        Frame();
        Input::SetMouseButton(kMouseLeft, false);
        Frame();
    }
    void SetUp() override {
        StartStory();
        tutorial = Open<TutorialScreen>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(tutorial, nullptr);
    }
    // Belongs to the screen opened last: a test that opens the tutorial again has to store the new
    // pointer here.
    TutorialScreen* tutorial = nullptr;
};

TEST_F(Tutorial, SeventeenCheckpointsEveryTwentyRows) {
    ASSERT_EQ(tutorial->checkpoints().size(), 17u);
    for (size_t j = 0; j < 17; ++j) {
        TutorialNode* node = tutorial->checkpoints()[j].get();
        ASSERT_NE(node, nullptr);
        // Rows run from 20 for j = 0 to 340 for j = 16, which is six rows short of the finish at
        // 346.
        EXPECT_FLOAT_EQ(node->node().WorldPosition().y, 20.0f * static_cast<float>(j) + 20);
        // Only the distance from the middle is bounded, so the test holds for any reach between
        // -10 and 10. The first checkpoint has no room to move, the last one about 7.53.
        EXPECT_NEAR(node->node().WorldPosition().x, 40,
                    0.8f * 10 * static_cast<float>(j) / 17 + 1e-4f);
        EXPECT_FALSE(node->done());
    }
}

// The fraction is dropped and row 5 is the lowest: 120.7 gives 120, while 4.9 and -30 are both
// raised to 5.
TEST_F(Tutorial, RespawnRowStaysOnTheGround) {
    struct Case {
        float crashedY;
        int row;
    } cases[] = {{-30, 5}, {0, 5}, {4.9f, 5}, {120.7f, 120}, {352, 352}};
    for (const Case& c : cases) EXPECT_EQ(tutorial->SpawnRow(c.crashedY), c.row) << c.crashedY;
}

TEST_F(Tutorial, CarWaitsForTheFirstTouchThenDrivesThroughCheckpoints) {
    driving::Car* car = tutorial->car();
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->enabled());
    EXPECT_TRUE(car->tutorialMode);
    const float y0 = car->node().WorldPosition().y;
    Run(0.5);
    EXPECT_FLOAT_EQ(car->node().WorldPosition().y, y0);  // waiting
    // The thumb rests in the middle of the wheel: the car goes straight on.
    Input::SetMousePresent(true);
    // Set before the button goes down, so that the first touch already lies on the middle of the
    // wheel.
    Input::SetMousePosition({static_cast<float>(Screen::width()) / 2, 72});
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    Input::SetMouseButton(kMouseLeft, false);
    EXPECT_TRUE(car->enabled());
    Run(8);
    // Row 25 is past the first checkpoint at row 20, so its tick can be expected below.
    EXPECT_GT(car->node().WorldPosition().y, 25);
    // The first checkpoint has a tick once the car went through it.
    EXPECT_TRUE(tutorial->checkpoints()[0]->done());
}

// Emitting onDeath by hand stands for a crash, so no wall has to be hit. The position is set first
// because the respawn row comes from it.
TEST_F(Tutorial, CrashRespawnsWhereTheCarWasAndCrashAtTheTopWins) {
    driving::Car* car = tutorial->car();
    ASSERT_NE(car, nullptr);
    car->node().SetWorldPosition({40, 200, -1});
    car->onDeath.Emit();
    // The crash replaces the car, so it has to be asked for again; the old pointer is only
    // compared, never followed.
    driving::Car* again = tutorial->car();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, car);
    EXPECT_FLOAT_EQ(again->node().WorldPosition().y, 200);
    EXPECT_FLOAT_EQ(again->node().WorldPosition().x, 40);
    EXPECT_FALSE(again->enabled());
    EXPECT_FALSE(tutorial->won());

    // Row 353 lies beyond the finish row 346, and a crash up there counts as a win instead of a
    // respawn.
    again->node().SetWorldPosition({40, 353, -1});
    again->onDeath.Emit();
    EXPECT_TRUE(tutorial->won());
    EXPECT_EQ(tutorial->car(), again);  // no new car after the win
}

TEST_F(Tutorial, TheSteeringBoxShowsFilledAlthoughTheCarIsInTutorialMode) {
    // The car alone draws no box in tutorial mode; the tutorial's interface
    // asks for it, filled so that a new player finds it.
    auto boxes = [this] {
        // The frame brings the scene up to date before the overlay pass records its draw calls.
        // The boxes are copied out, so an earlier result stays valid after a later pass.
        Frame();
        Overlay::Pass(*scene);
        std::vector<Overlay::Call> found;
        std::copy_if(Overlay::calls().begin(), Overlay::calls().end(), std::back_inserter(found),
                     [](const Overlay::Call& c) { return c.kind == Overlay::Call::Kind::Box; });
        return found;
    };
    const std::vector<Overlay::Call> shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(shown[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(shown[0].rect.w,
                    driving::Car::SCREEN_AREA * static_cast<float>(Screen::width()));
    // With the interface switched off the box must vanish, which shows that it depends on the
    // interface and not on the car alone.
    tutorial->ui()->node().SetActive(false);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Tutorial, ACarThatStoppedAfterACrashGetsAHintUntilTheNextTouch) {
    auto card = [this] {
        // The text and the card's horizontal scale, where 0 means hidden and 1 fully shown. Both
        // are copies, so the card is read anew after each step.
        return std::pair{tutorial->ui()->instructionText->text,
                         tutorial->ui()->instructionContainer->localScale.x};
    };
    Press();
    Run(0.5);
    EXPECT_FLOAT_EQ(card().second, 0);  // the first hint is gone while it drives
    // Row 120 is far below the finish, so this crash leads to a respawn and not to a win.
    tutorial->car()->node().SetWorldPosition({40, 120, -1});
    tutorial->car()->onDeath.Emit();
    Run(0.5);
    EXPECT_EQ(card().first, HintText(SteeringHint::Pointer).driveOn);
    EXPECT_NEAR(card().second, 1, 1e-3f);
    Press();
    Run(0.5);
    EXPECT_TRUE(tutorial->car()->enabled());
    EXPECT_FLOAT_EQ(card().second, 0);
}

// The cards speak of the chosen way to steer (a controller's while none was
// chosen and one is plugged in), and its tap starts the car.
TEST_F(Tutorial, ItsCardsAndItsTapFollowTheWayToSteer) {
    struct Case {
        const char* name;
        // Empty means that no choice is stored at all, which the loop brings about by deleting the
        // key.
        std::optional<SteeringHint> chosen;
        bool controller;
        SteeringHint words;
        std::function<void(bool down)> tap;
    };
    const auto key = [](bool down) { Input::SetKey(Key::Space, down); };
    const auto pad = [](bool down) { Input::SetPadButton(PadButton::A, down); };
    const Case cases[] = {
        {"none chosen", std::nullopt, false, SteeringHint::Pointer,
         [](bool down) { Input::SetMouseButton(kMouseLeft, down); }},
        {"none chosen, a controller plugged in", std::nullopt, true, SteeringHint::Gamepad, pad},
        {"the keyboard, with a controller plugged in", SteeringHint::Keyboard, true,
         SteeringHint::Keyboard, key},
        {"the controller", SteeringHint::Gamepad, true, SteeringHint::Gamepad, pad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.chosen)
            PlayerSettings::SetHint(*c.chosen);
        else
            SettingsStore::Main().DeleteKey(PlayerSettings::STEERING_HINT);
        // Input is shared by all rows, so it is reset before the row's own devices are added; keys
        // and controllers of the row before must not decide the words.
        Input::Reset();
        Input::SetMousePresent(true);
        if (c.controller) Input::AddGamepad();
        // Opened only after the setting and the devices are in place, since the card's words
        // depend on both.
        tutorial = Open<TutorialScreen>();
        ASSERT_NE(tutorial, nullptr);
        Run(0.5);
        EXPECT_EQ(tutorial->ui()->instructionText->text, HintText(c.words).tutorial);
        // Checked before the tap, so that the car being enabled afterwards can only come from this
        // row's device.
        ASSERT_FALSE(tutorial->car()->enabled());
        c.tap(true);
        Frame();
        c.tap(false);
        Frame();
        EXPECT_TRUE(tutorial->car()->enabled());
    }
    // The input state is static and outlives the test, so the controller must not be left plugged
    // in.
    Input::Reset();
}

TEST_F(Tutorial, PressAfterTheWinOpensTheMapAndOnlyThenSetsTheFlag) {
    EXPECT_FALSE(state().HasFlag(Save::TUTORIAL));
    Press();  // the car drives
    // Called directly to skip the drive to the top. The win alone must neither set the flag nor
    // leave the screen; the next press does both.
    tutorial->HandleWin();
    Run(0.5);
    EXPECT_FALSE(state().HasFlag(Save::TUTORIAL));
    EXPECT_NE(Screen<TutorialScreen>(), nullptr);  // waits for the press
    EXPECT_NE(tutorial->ui()->instructionText->text.find("Tap to continue"), std::string::npos);
    Press();
    Settle();
    EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
    EXPECT_TRUE(state().HasFlag(Save::TUTORIAL));
}

// Opening the main menu leaves the tutorial without a win. The story button then leads to the map
// because the flag is already set.
TEST_F(Tutorial, LeavingTheTutorialMarksItDone) {
    // Its end sets the flag; the app offers no other way out than the press.
    Open<MainMenuScreen>()->HandleStoryClick();
    Settle();
    EXPECT_TRUE(state().HasFlag(Save::TUTORIAL));
    EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
}

// Kept apart from the Tutorial fixture, whose SetUp already opens the tutorial; this one has to
// begin at the main menu with the flag unset.
class StoryButton : public StoryGameFixture {};

TEST_F(StoryButton, OpensTheTutorialFirstAndTheMapAfterIt) {
    StartStory();
    ASSERT_NE(Screen<MainMenuScreen>(), nullptr);
    Screen<MainMenuScreen>()->HandleStoryClick();
    Settle();
    EXPECT_NE(Screen<TutorialScreen>(), nullptr);
    // Going back to the menu ends the tutorial and so sets its flag, which is why the same button
    // now opens the map.
    Open<MainMenuScreen>()->HandleStoryClick();
    Settle();
    EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
}

}  // namespace
}  // namespace dg
