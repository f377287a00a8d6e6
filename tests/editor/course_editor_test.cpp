/*
 * Drives a CourseEditor through its states, from editing through pre-play and a run to the
 * summary, and checks what the player and the host would notice. A test builds a CourseModel,
 * mostly with RoadCourse, passes it to Open, moves on with Reach, direct transitions or simulated
 * input, lets frames pass, then reads the state, the UI texts and the host's counters. The editor,
 * scene and host come from the fixture, while Input, Screen and the development key switch are
 * static and shared. A test that opens several editors disposes of each before the next. One table
 * pairs handlers with states to prove that each acts only where it should.
 */
#include <array>
#include <memory>
#include <sstream>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/moving_platform.h"
#include "driving/car.h"
#include "editor/edit_view_framing.h"
#include "editor_fixture.h"
#include "platform/game_clock.h"
#include "platform/physics/rigid_body.h"
#include "platform/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/press_button.h"
#include "presentation/rate_button.h"
#include "presentation/report_button.h"
#include "services/player_settings.h"

namespace dg::testing {
namespace {

// Pixel counts as floats, the divisors with which padOnScreen turns screen positions into
// fractions.
struct ScreenSize {
    float w, h;
};

using State = CourseEditor::State;

// A road of ground up the middle, with the default start and finish.
CourseModel RoadCourse(int top = 200) {
    // Only cells that are still 0 get ground, so the pads that CreateEmpty put into this layer
    // survive. The road is 20 columns wide, 30 to 49, and includes row `top`: the default 200
    // fills rows 0 to 200. The grid has 360 rows, so `top` must stay below 360.
    CourseModel m = CourseModel::CreateEmpty();
    for (int x = 30; x <= 49; ++x)
        for (int y = 0; y <= top; ++y)
            if ((*m.groundLayer->ids)(x, y) == 0)
                (*m.groundLayer->ids)(x, y) = Entities::NORMAL_GROUND;
    return m;
}

// Adds to the editor fixture a shortcut into any state and readers for the summary's texts, so
// that tests can compare plain strings.
class CourseEditorTest : public EditorFixture {
  protected:
    // Drives the editor into `state` by its own transitions; the car stays
    // parked so that only the test ends the run.
    void Reach(State state) {
        // The walk assumes an editor that is still in edit mode; each early return below leaves it
        // in the state just reached.
        if (state == State::EDITOR_MODE) return;
        editor->ToPrePlay();
        if (state == State::PRE_PLAY) return;
        // ToPlayMode acts only in pre-play, so it can't be called before ToPrePlay.
        editor->ToPlayMode();
        // Parked after ToPlayMode and before any frame passes, so the car can neither crash nor
        // finish by itself.
        if (driving::Car* c = editor->car()) c->SetEnabled(false);
        if (state == State::PLAY_MODE) return;
        // Both success states take the ToSuccess branch. Which one results depends on the course:
        // a fight stops in SUCCESS_BOSS_ANIMATION, so the caller must set isFight to match or the
        // assertion below fails.
        if (state == State::FAILURE)
            editor->ToFailure(false);
        else
            editor->ToSuccess();
        // A fatal assertion returns only from this helper. The calling test goes on, with the
        // failure recorded.
        ASSERT_EQ(editor->state(), state);
    }
    std::string Message() const { return editor->ui()->messageText->text; }
    std::string TimerText() const { return editor->ui()->timerResultText->text; }
    // A null node counts as hidden, and so does an active node under an inactive parent.
    bool Shown(const Node* n) const { return n && n->activeInHierarchy(); }
};

// --- Every handler acts only in its own states ---

struct Handler {
    // Becomes the first part of the test's name, so it must differ from the other handlers' names.
    const char* name;
    // A plain function pointer is enough because the table's lambdas capture nothing.
    void (*call)(CourseEditor&);
    // The states in which the call must change something; in the others it must change nothing.
    std::vector<State> actsIn;
};

// One test case: a handler, held by value, and the state in which it is called.
struct Guard {
    Handler handler;
    State state;
};

// Builds the readable suffix of a parameterised test's name. GoogleTest takes only letters, digits
// and underscores there, and the names must be unique within the suite.
std::string PrintGuard(const ::testing::TestParamInfo<Guard>& info) {
    std::string n =
        std::string(info.param.handler.name) + "_in_" + CourseEditor::StateName(info.param.state);
    // The cast matters: isalnum is undefined for a negative char value.
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

// Calls one handler in one state and compares a text snapshot from before the call with one from
// after it.
class GuardTest : public CourseEditorTest, public ::testing::WithParamInterface<Guard> {
  protected:
    // What a handler may change: the state, the host's calls, the tools, the
    // limit, the rating, the drawn course and the popups.
    std::string Signature() {
        // Everything is written into one string, so a single comparison covers it and a failure
        // prints both sides. A handler whose effect lies outside these values would look idle, so
        // a new handler may need a new entry here. The five host counters stand side by side: one
        // continue and nothing else reads 01000. A missing edited course is written as -1, apart
        // from a course with a count of 0.
        const CourseEditor& e = *editor;
        RatingModel r = e.CopyRating();
        std::ostringstream s;
        s << e.state() << ' ' << host.stops << host.continues << host.retries << host.submits
          << host.exits << ' ' << e.selectedId() << ' ' << e.size() << e.direction()
          << static_cast<int>(e.shape()) << e.replace() << ' ' << e.duration() << e.isFight() << ' '
          << e.ToolName() << ' ' << r.like << r.dislike << r.report << ' '
          << (e.editedCourse() ? e.editedCourse()->CountEntity(1, 200) : -1) << ' ' << Popups();
        return s.str();
    }
};

// Checks both directions: a handler that does nothing in its own state fails just like one that
// acts in a foreign state.
TEST_P(GuardTest, ActsOnlyInItsStates) {
    const Guard& g = GetParam();
    CourseModel m = RoadCourse();
    // Only a fight course passes through the boss animation on success, and Reach relies on that
    // to arrive there.
    m.isFight = g.state == State::SUCCESS_BOSS_ANIMATION;
    m.duration = 45;
    Open(m);
    // Something to undo and something to redo.
    editor->HandleTimerPlusClick();
    // Two clicks and one undo leave the first click to be undone and the second to be redone. With
    // one click fewer, Undo could find nothing to change and would look idle in edit mode.
    editor->HandleTimerPlusClick();
    editor->HandleUndoClick();
    Reach(g.state);
    // Effects that the transition leaves for the next frame must land before the first snapshot,
    // or they would be taken for the handler's.
    Frame();
    const std::string before = Signature();
    g.handler.call(*editor);
    // Gives work that the handler puts off to the next frame a chance to show in the second
    // snapshot.
    Frame();
    const bool acts = std::find(g.handler.actsIn.begin(), g.handler.actsIn.end(), g.state) !=
                      g.handler.actsIn.end();
    EXPECT_EQ(Signature() != before, acts) << before << " -> " << Signature();
}

// The table is a function-local static, built on the first call, so it is ready whenever the
// suite's parameters are generated. The disposal test reuses it to call each handler on a disposed
// editor.
const std::vector<Handler>& Handlers() {
    const std::vector<State> edit{State::EDITOR_MODE};
    const std::vector<State> summary{State::SUCCESS, State::FAILURE};
    static const std::vector<Handler> handlers{
        {"Play", [](CourseEditor& e) { e.HandlePlayClick(); }, edit},
        {"Stop", [](CourseEditor& e) { e.HandleStopClick(); }, {State::PLAY_MODE}},
        {"SummaryMain", [](CourseEditor& e) { e.HandleSummaryMainClick(); }, summary},
        {"SummarySecondary", [](CourseEditor& e) { e.HandleSummarySecondaryClick(); }, summary},
        {"Like", [](CourseEditor& e) { e.HandleLikeClick(); }, {State::SUCCESS}},
        {"Dislike", [](CourseEditor& e) { e.HandleDislikeClick(); }, {State::SUCCESS}},
        {"Report", [](CourseEditor& e) { e.HandleReportClick(); }, {State::SUCCESS}},
        {"Submit", [](CourseEditor& e) { e.HandleSubmitClick(); }, edit},
        {"Exit", [](CourseEditor& e) { e.HandleExitClick(); }, edit},
        {"Select", [](CourseEditor& e) { e.HandleSelectOption(Entities::ICE_GROUND); }, edit},
        {"Drag", [](CourseEditor& e) { e.HandleDragClick(); }, edit},
        {"Erase", [](CourseEditor& e) { e.HandleEraseClick(); }, edit},
        {"Clear", [](CourseEditor& e) { e.HandleClearClick(); }, edit},
        {"ClearYes", [](CourseEditor& e) { e.ClearCourse(); }, edit},
        {"Size", [](CourseEditor& e) { e.HandleSizeClick(); }, edit},
        {"Direction", [](CourseEditor& e) { e.HandleDirectionClick(); }, edit},
        {"Shape", [](CourseEditor& e) { e.HandleShapeClick(); }, edit},
        {"Replace", [](CourseEditor& e) { e.HandleReplaceClick(); }, edit},
        {"Fight", [](CourseEditor& e) { e.HandleFightClick(); }, edit},
        {"Inspect", [](CourseEditor& e) { e.HandleInspectClick(); }, edit},
        {"TimerPlus", [](CourseEditor& e) { e.HandleTimerPlusClick(); }, edit},
        {"TimerMinus", [](CourseEditor& e) { e.HandleTimerMinusClick(); }, edit},
        {"Undo", [](CourseEditor& e) { e.HandleUndoClick(); }, edit},
        {"Redo", [](CourseEditor& e) { e.HandleRedoClick(); }, edit},
        {"ToPlayMode", [](CourseEditor& e) { e.ToPlayMode(); }, {State::PRE_PLAY}},
        {"ToSuccess", [](CourseEditor& e) { e.ToSuccess(); }, {State::PLAY_MODE}},
        {"ToFailure", [](CourseEditor& e) { e.ToFailure(false); }, {State::PLAY_MODE}},
        {"FinishSuccess",
         [](CourseEditor& e) { e.FinishSuccess(); },
         {State::SUCCESS_BOSS_ANIMATION}},
        {"Win", [](CourseEditor& e) { e.HandleWin(); }, {State::PLAY_MODE}},
        {"Death", [](CourseEditor& e) { e.HandleDeath(); }, {State::PLAY_MODE}},
    };
    return handlers;
}

// Crosses the table with the six states: 30 handlers give 180 tests. The states are listed by
// hand, so a new one must be added here to be covered.
std::vector<Guard> AllGuards() {
    std::vector<Guard> out;
    for (const Handler& h : Handlers())
        for (State s : {State::EDITOR_MODE, State::PRE_PLAY, State::PLAY_MODE,
                        State::SUCCESS_BOSS_ANIMATION, State::SUCCESS, State::FAILURE})
            out.push_back({h, s});
    return out;
}

// PrintGuard supplies the last part of the name, so a failure names its handler and state instead
// of an index.
INSTANTIATE_TEST_SUITE_P(HandlerByState, GuardTest, ::testing::ValuesIn(AllGuards()), PrintGuard);

// Going to edit mode while already there must not reload the course, which would lose the drawn
// cell and the changed limit. The single timer click sets the limit to 50, and 50 must still be
// there afterwards.
TEST_F(CourseEditorTest, EditModeFromEditModeKeepsWhatWasDrawn) {
    Open(RoadCourse());
    host.onContinue = [this] { editor->ToEditMode(); };
    // Writes the cell straight into the section, without pointer input, so the test doesn't depend
    // on the view or the chosen tool.
    section().Set(40, 250, Entities::ICE_GROUND, 0, true, Shape::SQUARE, false);
    editor->HandleTimerPlusClick();
    host.HandleContinueAfterRun();  // a host's stray continue while editing
    EXPECT_EQ(editor->state(), State::EDITOR_MODE);
    EXPECT_EQ(section().groundLayer().Get(40, 250), Entities::ICE_GROUND);
    EXPECT_EQ(editor->CopyCourse().duration, 50);
}

// Three edits of different kinds, the fight flag, the limit and one cell, must all be in the copy
// taken while editing. The copy taken in pre-play must then equal it as a whole.
TEST_F(CourseEditorTest, CopyCourseCarriesTheLimitAndTheFightFlagInEveryState) {
    Open(RoadCourse());
    editor->HandleFightClick();
    editor->HandleTimerMinusClick();
    section().Set(40, 250, Entities::ICE_GROUND, 0, true, Shape::SQUARE, false);
    CourseModel editing = editor->CopyCourse();
    EXPECT_TRUE(editing.isFight);
    EXPECT_EQ(editing.duration, 40);
    EXPECT_EQ((*editing.groundLayer->ids)(40, 250), Entities::ICE_GROUND);
    editor->ToPrePlay();
    CourseModel playing = editor->CopyCourse();
    EXPECT_EQ(playing, editing);
}

// --- Rating ---

struct RatingCase {
    // Read one character at a time, in order; each stands for one click.
    const char* presses;  // l like, d dislike, r report
    // In the order like, dislike, report.
    RatingModel want;
};

// Runs a string of rating presses on the success summary, starting from a course that is already
// liked.
class RatingTest : public CourseEditorTest, public ::testing::WithParamInterface<RatingCase> {};

// The presses need the SUCCESS state, because the three rating handlers do nothing elsewhere. The
// editor gets a pointer to `start` but must toggle a copy of its own.
TEST_P(RatingTest, Toggles) {
    host.rating = true;
    RatingModel start{true, false, false};
    Open(RoadCourse(), &start);
    Reach(State::SUCCESS);
    for (const char* p = GetParam().presses; *p; ++p) {
        if (*p == 'l') editor->HandleLikeClick();
        if (*p == 'd') editor->HandleDislikeClick();
        if (*p == 'r') editor->HandleReportClick();
    }
    EXPECT_EQ(editor->CopyRating(), GetParam().want) << GetParam().presses;
    EXPECT_TRUE(Shown(editor->ui()->ratingSection));
    EXPECT_EQ(start, (RatingModel{true, false, false}));  // the host's model is its own
}

// Like and dislike exclude each other, while report stands apart. For "dl", the dislike replaces
// the initial like, then the like replaces the dislike, which ends as it began. For "dd", the
// first press moves like to dislike and the second clears it, so neither is set. For "rdr", the
// report goes on, the dislike takes over and the report goes off again.
INSTANTIATE_TEST_SUITE_P(
    Presses, RatingTest,
    ::testing::Values(RatingCase{"", {true, false, false}}, RatingCase{"l", {false, false, false}},
                      RatingCase{"d", {false, true, false}}, RatingCase{"dl", {true, false, false}},
                      RatingCase{"dd", {false, false, false}}, RatingCase{"r", {true, false, true}},
                      RatingCase{"rdr", {false, true, false}}));

// --- Ends of a run ---

TEST_F(CourseEditorTest, ASuccessShowsTheTimeLeftAndAFailureSaysWhy) {
    // With a limit of 15, running 2.7 seconds leaves about 12.3, above the 10 at which the text
    // changes its form.
    CourseModel m = RoadCourse();
    m.duration = 15;
    Open(m);
    Reach(State::PLAY_MODE);
    Run(2.7);
    editor->ToSuccess();
    Run(0.6);
    EXPECT_EQ(Message(), "Success");
    // Read after the extra 0.6 seconds and still expected to match the text, so the time left must
    // stand still once the run has ended.
    float left = editor->runTimeLeft();
    ASSERT_GT(left, 10);
    EXPECT_EQ(TimerText(), CourseEditor::FormatDurationLeft(left));
    EXPECT_EQ(editor->ui()->summaryMainButtonText->text, "Continue");
    EXPECT_TRUE(editor->HasSucceededOnce());

    editor->ToPrePlay();
    editor->ToPlayMode();
    // Reach isn't used for this second run, so the test parks the car itself.
    editor->car()->SetEnabled(false);
    // 15 less 5.5 leaves about 9.5, on the other side of 10, where the text gets an "s" at its
    // end.
    Run(5.5);
    editor->ToSuccess();
    Run(0.6);
    left = editor->runTimeLeft();
    ASSERT_LE(left, 10);
    EXPECT_EQ(TimerText(), CourseEditor::FormatDurationLeft(left) + "s");

    // A crash says only "Fail"; success once stays.
    editor->ToPrePlay();
    // This run ends before any frame passes, so the car needs no parking.
    editor->ToPlayMode();
    editor->ToFailure(false);
    Run(0.6);
    EXPECT_EQ(Message(), "Fail");
    EXPECT_EQ(TimerText(), "");
    EXPECT_EQ(editor->ui()->summaryMainButtonText->text, "Tap to retry");
    EXPECT_FALSE(editor->LastRunIsSuccess());
    EXPECT_TRUE(editor->HasSucceededOnce());
}

// A crash into a hazard says what hit the car on the line under "Fail"; a
// plain wall says nothing more.
TEST_F(CourseEditorTest, ACrashSaysWhatHitTheCar) {
    // One way to crash and the summary line it must give.
    struct Case {
        const char* name;
        int piece;  // on the road ahead of the start, 0 for none
        int x, y;
        // Without a road the course has only what CreateEmpty provides, and the car drives off it.
        bool road;
        const char* line;
        // Only the turret shots that need a standing target set this; in the other cases the car
        // drives into the hazard.
        bool parked = false;  // the car waits on the start for the shot
    };
    const Case cases[] = {
        {"no road", 0, 0, 0, false, "Fell off the road\n"},
        {"a wall", Entities::WALL, 40, 20, true, ""},
        {"a mine", Entities::MINE, 40, 20, true, "Blown up by a mine\n"},
        {"a crusher", Entities::THWOMP, 40, 20, true, "Crushed\n"},
        {"a blade", Entities::ROTATING_BLADE_LEFT, 40, 20, true, "Cut by a blade\n"},
        {"a seeking laser", Entities::SEEKING_LASER_TURRET, 44, 20, true, "Burnt by a laser\n"},
        {"a seeking turret", Entities::SEEKING_BULLET_TURRET, 44, 12, true, "Hit by a bullet\n",
         true},
        {"a missile turret facing down", Entities::MISSILE_TURRET + 4, 40, 30, true,
         "Hit by a missile\n", true},
    };
    for (const Case& c : cases) {
        CourseModel m = c.road ? RoadCourse() : CourseModel::CreateEmpty();
        if (c.piece) (*m.aboveLayer->ids)(c.x, c.y) = c.piece;
        // A time-out would also end in FAILURE but with a line of its own, so the limit leaves
        // room for the crash to come first.
        m.duration = 60;
        Open(m);
        Input::SetMousePosition({360, 640});  // the car drives straight on
        editor->ToPrePlay();
        Frame();
        editor->ToPlayMode();
        if (c.parked) editor->car()->SetEnabled(false);
        // Stops after 1200 frames at the latest. A hazard that never strikes then fails the state
        // check below instead of hanging the test.
        for (int i = 0; i < 60 * 20 && editor->state() == State::PLAY_MODE; ++i) Frame();
        Run(0.6);
        EXPECT_EQ(editor->state(), State::FAILURE) << c.name;
        EXPECT_EQ(Message(), "Fail") << c.name;
        EXPECT_EQ(TimerText(), c.line) << c.name;
        // The next case opens its own editor in the same scene, so this one must first remove its
        // car and course.
        editor->Dispose();
        editor.reset();
    }
}

// After a failure the secondary button leads where the host's continue
// goes, and its picture and hint say so; after a success it plays again.
TEST_F(CourseEditorTest, TheFailureSummarySaysWhereItsSecondaryButtonLeads) {
    // Each row gives the host's exit with the picture and hint that the failure summary must show
    // for it.
    const struct {
        RunExit exit;
        const char* sprite;
        const char* hint;
    } cases[] = {{RunExit::Next, "tool_next", "Next course"},
                 {RunExit::Editor, "icon_edit", "Back to editing"},
                 {RunExit::Map, "icon_story", "Back to the map"},
                 {RunExit::List, "icon_online", "Back to the list"}};
    for (const auto& c : cases) {
        host.exit = c.exit;
        Open(RoadCourse());
        Reach(State::PLAY_MODE);
        // The hint and picture are checked with no frame in between, so the transition itself must
        // set them.
        editor->ToFailure(false);
        EXPECT_EQ(editor->ui()->summarySecondaryHint->text, c.hint);
        EXPECT_EQ(editor->ui()->summarySecondaryNextImage->sprite, c.sprite);
        // The same editor goes on to a success, which proves that the hint is rewritten and not
        // left over from the failure.
        editor->ToPrePlay();
        editor->ToPlayMode();
        editor->ToSuccess();
        EXPECT_EQ(editor->ui()->summarySecondaryHint->text, "Play again");
        editor->Dispose();
        editor.reset();
    }
}

// The car is in view from the pre-play on, also on a wide screen, where the
// whole course width leaves the view less than the usual tracking offset.
TEST_F(CourseEditorTest, TheCarStaysInViewInBothOrientations) {
    const struct { int w, h; } screens[] = {{720, 1280}, {1080, 1920}, {1280, 720}, {1920, 1080}};
    for (const auto& s : screens) {
        Screen::Set(s.w, s.h);
        Open(RoadCourse());
        editor->ToPrePlay();
        Settle();
        editor->ToPlayMode();
        // The first check comes straight after ToPlayMode, before any frame, so a camera that
        // jumps at the start of the run is caught too. The car isn't parked here: the camera has
        // to follow it for the remaining 179 frames.
        for (int f = 0; f < 180; ++f) {
            if (f > 0) Frame();
            // Only the height is checked, in pixels from 0 at the bottom to s.h at the top.
            const Vec3 at = camera->WorldToScreen(editor->car()->node().WorldPosition());
            ASSERT_GT(at.y, 0) << s.w << "x" << s.h << " frame " << f;
            ASSERT_LT(at.y, s.h) << s.w << "x" << s.h << " frame " << f;
        }
        editor->Dispose();
        editor.reset();
    }
}

// A new course opens with its start above the toolbar, and the fit key or button
// brings the finish into view with it, at every window shape.
TEST_F(CourseEditorTest, TheStartShowsOnOpeningAndFitShowsTheFinishToo) {
    const struct { int w, h; } screens[] = {{720, 1280}, {1080, 1920}, {1280, 720}, {1920, 1080}};
    // Where a pad's cells lie on screen, as fractions of the screen's size.
    auto padOnScreen = [this](int id, const ScreenSize& s) {
        const auto centre = EditViewFraming::PadCentre(editor->CopyCourse(), id);
        EXPECT_TRUE(centre.has_value());
        // Dividing by 2.0f keeps the half cell if a pad is an odd number of cells across.
        const float half = EditViewFraming::PAD_CELLS / 2.0f;
        const Vec2 low = camera->WorldToScreen({centre->x - half, centre->y - half, 0});
        const Vec2 high = camera->WorldToScreen({centre->x + half, centre->y + half, 0});
        // The order is left, bottom, right, top, and inBand relies on it.
        return std::array<float, 4>{low.x / s.w, low.y / s.h, high.x / s.w, high.y / s.h};
    };
    // Vertically the pad may overshoot the band by 0.05 of the screen's height at either end;
    // sideways it must lie wholly on the screen.
    auto inBand = [](const std::array<float, 4>& pad) {
        return pad[1] >= EditViewFraming::BAND_BOTTOM - 0.05f &&
               pad[3] <= EditViewFraming::BAND_TOP + 0.05f && pad[0] >= 0 && pad[2] <= 1;
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen::Set(s.w, s.h);
        const ScreenSize size{static_cast<float>(s.w), static_cast<float>(s.h)};
        Open(EmptyCourse());
        Settle();
        EXPECT_TRUE(inBand(padOnScreen(Entities::START, size)));
        EXPECT_FALSE(inBand(padOnScreen(Entities::FINISH, size)));  // far up the course
        // Held for one frame, then released, so that it counts as a single press. While editing,
        // this key fits the view; during a run it is a development key that ends in failure.
        Input::SetKey(Key::F, true);
        Frame();
        Input::SetKey(Key::F, false);
        Settle();
        EXPECT_TRUE(inBand(padOnScreen(Entities::START, size)));
        EXPECT_TRUE(inBand(padOnScreen(Entities::FINISH, size)));
        // The bar's fit button does the same after the view was zoomed in.
        camera->orthographicSize = 10;
        Settle();
        // Proves that the zoom really pushed the finish out of the band, so the check after the
        // button press can't pass by default.
        EXPECT_FALSE(inBand(padOnScreen(Entities::FINISH, size)));
        // Calls the button's click event directly, so no pointer position is involved.
        editor->ui()->fitButton->onClick.Invoke();
        Settle();
        EXPECT_TRUE(inBand(padOnScreen(Entities::START, size)));
        EXPECT_TRUE(inBand(padOnScreen(Entities::FINISH, size)));
        editor->Dispose();
        editor.reset();
    }
}

// A duration of 120 stands for no limit. The run goes on for 130 seconds, past the point at which
// a real limit of 120 would have ended it, and the parked car can't end it either.
TEST_F(CourseEditorTest, WithoutALimitNoTimerShowsAndNoTimeOutHappens) {
    CourseModel m = RoadCourse();
    m.duration = 120;
    Open(m);
    Reach(State::PLAY_MODE);
    EXPECT_FALSE(editor->useDuration());
    EXPECT_FALSE(editor->ui()->timerRect->node().activeSelf());
    Run(130);
    EXPECT_EQ(editor->state(), State::PLAY_MODE);
    editor->ToSuccess();
    Run(0.6);
    // With no limit there is no time left to report, so even a success leaves this line empty.
    EXPECT_EQ(TimerText(), "");
}

// Makes both endings due in the same frame: 4.9 seconds plus a frame of 0.3 passes the limit of 5
// while the boss has no hit points left. The failure must win.
TEST_F(CourseEditorTest, TheTimeOutIsTestedBeforeTheBossHitPoints) {
    CourseModel m = RoadCourse(355);
    m.isFight = true;
    m.duration = 5;
    Open(m);
    Reach(State::PLAY_MODE);
    Run(4.9);
    // Set only now, because any earlier frame would see 0 hit points and end the run as a win.
    editor->course()->bossHP = 0;
    Frame(0.3f);
    EXPECT_EQ(editor->state(), State::FAILURE);
    Run(0.6);
    EXPECT_EQ(Message(), "Fail");
    EXPECT_EQ(TimerText(), "Out of time\n0 HP left");
}

// Covers both ends of a fight: a failure reports the hit points that remain, and a win holds in
// the boss animation until the pointer is pressed.
TEST_F(CourseEditorTest, AFightWinWaitsForAPressBeforeTheSummary) {
    CourseModel m = RoadCourse(355);
    m.isFight = true;
    m.duration = 60;
    Open(m);
    Reach(State::PLAY_MODE);
    editor->course()->bossHP = 3;
    editor->ToFailure(false);
    Run(0.6);
    EXPECT_EQ(TimerText(), "3 HP left");

    editor->ToPrePlay();
    editor->ToPlayMode();
    editor->car()->SetEnabled(false);
    editor->course()->bossHP = 0;
    // No transition is called here: the editor notices the 0 hit points itself during the frame.
    Frame();
    EXPECT_EQ(editor->state(), State::SUCCESS_BOSS_ANIMATION);
    // Two seconds without input show that the animation's end alone doesn't open the summary.
    Run(2);
    EXPECT_EQ(editor->state(), State::SUCCESS_BOSS_ANIMATION);
    // The button may not exist yet; Shown takes null as hidden, so both cases pass.
    EXPECT_FALSE(Shown(editor->ui()->summaryMainButton ? &editor->ui()->summaryMainButton->node()
                                                       : nullptr));
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    Input::SetMouseButton(kMouseLeft, false);
    EXPECT_EQ(editor->state(), State::SUCCESS);
    Run(0.6);
    EXPECT_EQ(Message(), "Success");
}

// No frame passes after ToSuccess, so the call to the host must come from within the transition.
// The state is still SUCCESS, as Reach asserts.
TEST_F(CourseEditorTest, ASkippedCelebrationContinuesAtOnce) {
    host.skipCelebration = true;
    Open(RoadCourse());
    Reach(State::SUCCESS);
    EXPECT_EQ(host.continues, 1);
}

// Half a second without a press must leave pre-play waiting with the caller's message; the first
// frame with the button down starts the run.
TEST_F(CourseEditorTest, HoldingThePointerInPrePlayStartsTheRun) {
    Open(RoadCourse());
    editor->ToPrePlay("Complete to submit");
    Run(0.5);
    EXPECT_EQ(Message(), "Complete to submit");
    EXPECT_EQ(editor->state(), State::PRE_PLAY);
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    EXPECT_EQ(editor->state(), State::PLAY_MODE);
}

// The pre-play card says how to start and to steer in the chosen way, and
// follows a change of the setting at the next pre-play.
TEST_F(CourseEditorTest, ThePrePlayCardSpeaksOfTheChosenWayToSteer) {
    // The steering hint is a player setting, so a store for this test must be in place before
    // SetHint is called; otherwise the choices would go to whichever store was there before.
    SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
    const struct {
        SteeringHint hint;
        const char* start;
        const char* steer;
    } cases[] = {{SteeringHint::Pointer, "Tap to play", "Drag to steer"},
                 {SteeringHint::Keyboard, "Space to play", "Left/Right to steer"},
                 {SteeringHint::Gamepad, "A to play", "Stick to steer"}};
    Open(RoadCourse());
    for (const auto& c : cases) {
        PlayerSettings::SetHint(c.hint);
        // From the second case on the editor is already in pre-play, so entering it again must
        // refresh the card.
        editor->ToPrePlay();
        Frame();
        EXPECT_EQ(editor->ui()->tapToPlayText->text, c.start);
        EXPECT_EQ(editor->ui()->steerHintText->text, c.steer);
    }
}

// The same key is pressed twice, first with the switch off and then with it on, so the switch
// alone makes the difference.
TEST_F(CourseEditorTest, DevelopmentKeysAnswerOnlyBehindTheirSwitch) {
    Open(RoadCourse());
    Reach(State::PLAY_MODE);
    Input::SetKey(Key::F, true);
    Frame();
    // Released for a frame, so that the second press is a new one and not the first still being
    // held.
    Input::SetKey(Key::F, false);
    Frame();
    EXPECT_EQ(editor->state(), State::PLAY_MODE);
    // The switch is static and holds for all editors, not just this one.
    CourseEditor::developmentKeys = true;
    Input::SetKey(Key::F, true);
    Frame();
    EXPECT_EQ(editor->state(), State::FAILURE);
}

TEST_F(CourseEditorTest, AnEndedRunFreezesBodiesAndPlatformsButKeepsTheCarriedGround) {
    CourseModel m = RoadCourse();
    // A rail of 20 cells, x from 10 to 29, lies beside the road with a clamp near its left end.
    for (int x = 10; x < 30; ++x) (*m.railLayer)(x, 100) = Entities::RAIL_SEGMENT;
    (*m.railClamp)(12, 100) = Entities::RAIL_CLAMP;
    // Three ground cells centred on the clamp at x = 12 form the piece that the platform carries.
    for (int x = 11; x <= 13; ++x) (*m.groundLayer->ids)(x, 100) = Entities::NORMAL_GROUND;
    Open(m);
    Reach(State::PLAY_MODE);
    Frames(5);
    // Both must exist before the run ends, or finding none afterwards would prove nothing.
    ASSERT_FALSE(scene->FindAll<Platform>().empty());
    ASSERT_FALSE(scene->FindAll<RigidBody>().empty());
    // As a trigger would end it: inside the physics step.
    GameClock::SetInPhysics(true);
    // Inside a physics step the editor may not remove bodies or platforms at once, so the removal
    // has to wait for the next frame.
    editor->ToFailure(false);
    GameClock::SetInPhysics(false);
    EXPECT_FALSE(scene->FindAll<Platform>().empty()) << "not under the engine's feet";
    Frame();
    EXPECT_TRUE(scene->FindAll<Platform>().empty());
    EXPECT_TRUE(scene->FindAll<RigidBody>().empty());
    // Only the moving behaviour is gone. The node stays, so the ground it carried can still be
    // seen on the summary.
    EXPECT_NE(scene->FindNode("Platform"), nullptr);
}

// The tutorial must advance on its own button while the editing tools keep working.
TEST_F(CourseEditorTest, TheTutorialWalksItsStepsOnItsButtonBesideEditing) {
    host.tutorial = true;
    Open(RoadCourse());
    CourseEditorUI& ui = *editor->ui();
    ASSERT_TRUE(Shown(ui.tutorialGO));
    EXPECT_EQ(ui.tutorialText->text, "This is the level editor");
    std::vector<Node*> dots;
    // Inactive children are left out, so the count covers only the dots for real steps.
    for (const auto& c : ui.tutorialNodeContainer->children())
        if (c->activeSelf()) dots.push_back(c.get());
    ASSERT_EQ(dots.size(), 5u);
    // A dot without a graphic gives -1, which matches neither the lit value 1 nor the dim value
    // 0.5.
    auto alpha = [](Node* dot) {
        std::vector<Graphic*> g;
        dot->GetBehavioursInChildren<Graphic>(g, true);
        return g.empty() ? -1.0f : g.front()->color.a;
    };
    EXPECT_EQ(alpha(dots[0]), 1.0f);
    EXPECT_EQ(alpha(dots[1]), 0.5f);
    editor->HandleTimerPlusClick();  // editing goes on meanwhile
    EXPECT_EQ(editor->duration(), 50);
    // Four presses light dots 1 to 4 and reach the last text; the fifth, after the loop, closes
    // the card.
    for (int step = 1; step < 5; ++step) {
        ui.tutorialButton->onClick.Invoke();
        Frames(2);
        EXPECT_EQ(alpha(dots[static_cast<size_t>(step)]), 1.0f) << step;
    }
    EXPECT_EQ(ui.tutorialText->text,
              "Have fun! And if you are out of ideas, just place more missile cannons");
    ui.tutorialButton->onClick.Invoke();
    Frames(2);
    EXPECT_FALSE(Shown(ui.tutorialGO));
}

// Both depend on what the host asks for: no tutorial hides the card, and submitAndExit set to
// false hides the button.
TEST_F(CourseEditorTest, WithoutATutorialItsCardStaysHiddenAndSubmitFollowsTheHost) {
    host.submitAndExit = false;
    Open(RoadCourse());
    EXPECT_FALSE(Shown(editor->ui()->tutorialGO));
    EXPECT_FALSE(Shown(&editor->ui()->submitButton->node()));
}

// Steps of 58 from 60 give 60, 118, 176, 234 and 292. The next would be 350, but the last marker
// stands at 300. The markers show only when the course is a fight and the editor is in edit mode,
// so switching either off must hide them.
TEST_F(CourseEditorTest, FightMarkersStandEveryFiftyEightRowsAndShowOnlyWhileEditingAFight) {
    Open(RoadCourse());
    Node* markers = editor->fightMarkers();
    ASSERT_NE(markers, nullptr);
    std::vector<float> ys;
    // The container's children are filtered by name, and their order counts in the comparison.
    for (const auto& c : markers->children())
        if (c->name == "Marker") ys.push_back(c->localPosition.y);
    EXPECT_EQ(ys, (std::vector<float>{60, 118, 176, 234, 292, 300}));
    EXPECT_FALSE(markers->activeSelf());
    editor->HandleFightClick();
    EXPECT_TRUE(markers->activeSelf());
    editor->ToPrePlay();
    EXPECT_FALSE(markers->activeSelf());
    editor->ToEditMode();
    EXPECT_TRUE(markers->activeSelf());
}

// Compares the scene after one run and after five more, each time two frames into pre-play, so
// equal counts mean that a retry leaves nothing behind.
TEST_F(CourseEditorTest, RetriesDoNotPileUpNodesOrRoutines) {
    Open(RoadCourse());
    auto cycle = [this] {
        editor->ToPrePlay();
        editor->ToPlayMode();
        Frames(3);
        editor->ToFailure(false);
        Run(2);  // halos and the first rings come and go
    };
    // A first round before the baseline lets anything that is created once and then kept appear,
    // so it isn't mistaken for a leak.
    cycle();
    editor->ToPrePlay();
    Frames(2);
    const size_t nodes = scene->nodeCount(), routines = scene->routineCount();
    for (int i = 0; i < 5; ++i) cycle();
    editor->ToPrePlay();
    Frames(2);
    EXPECT_EQ(scene->nodeCount(), nodes);
    EXPECT_EQ(scene->routineCount(), routines);
}

// --- Courses without a start ---

TEST_F(CourseEditorTest, ACourseWithoutAStartStaysInEditModeAndSaysSo) {
    // A bare model, unlike CreateEmpty, has no start pad, so there is nowhere to put a car. The
    // play click must then be refused, with one popup, and the drawn cell must remain.
    CourseModel m(80, 360);
    (*m.groundLayer->ids)(40, 40) = Entities::NORMAL_GROUND;
    Open(m);
    editor->HandlePlayClick();
    Frame();
    EXPECT_EQ(editor->state(), State::EDITOR_MODE);
    EXPECT_EQ(Popups(), 1u);
    EXPECT_EQ(section().groundLayer().Get(40, 40), Entities::NORMAL_GROUND);
    EXPECT_EQ(editor->car(), nullptr);
}

// With editing off, the host gets the news in a callback and no popup opens. It must come exactly
// once.
TEST_F(CourseEditorTest, APlayOnlyHostIsToldOfACourseWithoutAStart) {
    host.editing = false;
    CourseModel m(80, 360);
    Open(m);
    editor->ToPrePlay();
    Frame();
    EXPECT_EQ(editor->state(), State::EDITOR_MODE);
    EXPECT_EQ(host.unplayable, 1);
    EXPECT_EQ(Popups(), 0u);
}

// --- Disposal ---

TEST_F(CourseEditorTest, AHostMayDropItsEditorFromInsideACallback) {
    // The host takes the editor away while HandleStopClick is still running on it, so Release must
    // dispose of it at once but put off freeing it.
    Open(RoadCourse());
    host.onStop = [this] { CourseEditor::Release(std::move(editor)); };
    Reach(State::PLAY_MODE);
    // Taken beforehand because `editor` is null once the click returns. It may be used only until
    // the next frame.
    CourseEditor* raw = editor.get();
    raw->HandleStopClick();
    EXPECT_EQ(editor, nullptr);
    EXPECT_TRUE(raw->disposed());
    raw->HandleStopClick();  // ignored: still this frame, already disposed
    raw->ToEditMode();
    EXPECT_EQ(host.stops, 1);
    Frames(3);
    // By now the object itself may be gone, so the checks go through the instance list and the
    // scene.
    EXPECT_TRUE(CourseEditor::Instances().empty());
    EXPECT_EQ(scene->FindFirst<CourseEditorUI>(), nullptr);
    EXPECT_EQ(scene->FindFirst<driving::Car>(), nullptr);
}

// Here the release comes from inside the editor's own per-frame work. The W key wins the run, the
// skipped celebration calls the host's continue at once, and that callback drops the editor.
TEST_F(CourseEditorTest, AHostMayDropItsEditorWhenARunEndsInItsRoutine) {
    host.skipCelebration = true;
    host.onContinue = [this] { CourseEditor::Release(std::move(editor)); };
    CourseEditor::developmentKeys = true;
    Open(RoadCourse());
    Reach(State::PLAY_MODE);
    Input::SetKey(Key::W, true);
    Frame();  // the routine wins the run and the host lets go
    Input::SetKey(Key::W, false);
    EXPECT_EQ(editor, nullptr);
    EXPECT_EQ(host.continues, 1);
    Frames(3);
    EXPECT_TRUE(CourseEditor::Instances().empty());
}

// Dispose leaves the object in place, so each handler can still be called on it. None may reach
// the host, and the five counters must add up to 0.
TEST_F(CourseEditorTest, DisposeRemovesEverythingTheEditorMade) {
    const size_t before = scene->nodeCount();
    Open(RoadCourse());
    Reach(State::PLAY_MODE);
    editor->Dispose();
    for (const Handler& h : Handlers()) h.call(*editor);
    Frames(3);
    EXPECT_EQ(host.stops + host.continues + host.retries + host.submits + host.exits, 0);
    EXPECT_LE(scene->nodeCount(), before + 2) << "halos and rings may outlive it briefly";
}

// The scene goes first and takes the editor's nodes with it, so the editor's destructor must cope
// with nodes that no longer exist.
TEST_F(CourseEditorTest, AnEditorMayOutliveItsScene) {
    Open(RoadCourse());
    Reach(State::PLAY_MODE);
    loop.reset();
    scene.reset();
    editor.reset();  // frees nothing twice
    EXPECT_TRUE(CourseEditor::Instances().empty());
}

// --- A whole session, driven headless ---

TEST_F(CourseEditorTest, EditPlayDieRetryEditAgainAndWin) {
    // Walls on rows 60 and 61 span the road's 20 columns, so a car going straight up can't pass
    // until the player has edited the course.
    CourseModel m = RoadCourse();
    for (int x = 30; x <= 49; ++x)
        for (int y = 60; y <= 61; ++y) (*m.aboveLayer->ids)(x, y) = Entities::WALL;
    m.duration = 30;
    // The host decides where the summary's buttons lead: retry goes back to pre-play and continue
    // to edit mode.
    host.onRetry = [this] { editor->ToPrePlay(); };
    host.onContinue = [this] { editor->ToEditMode(); };
    Open(m);
    Settle();

    auto click = [this](PressButton* b) {
        ASSERT_NE(b, nullptr);
        // The layout must be current before the button's rectangle is read, or the press could
        // land beside it.
        canvas->UpdateLayout();
        Vec2 at = b->node().GetBehaviour<RectTransform>()->screenRect().center();
        Input::SetMousePosition(at);
        // Press and release fall in separate frames, so the button sees both halves of the click.
        Input::SetMouseButton(kMouseLeft, true);
        Frame();
        Input::SetMouseButton(kMouseLeft, false);
        Frame();
    };
    auto drive = [this]() {
        // Hold at the screen's middle column: the car goes straight.
        Input::SetMousePosition({360, 640});
        Input::SetMouseButton(kMouseLeft, true);
        Frame();
        // Holding the pointer in pre-play has to start the run within this one frame.
        ASSERT_EQ(editor->state(), State::PLAY_MODE);
        Input::SetMouseButton(kMouseLeft, false);
        // Gives up after 900 frames, so a car that neither crashes nor finishes fails the caller's
        // state check.
        for (int i = 0; i < 60 * 15 && editor->state() == State::PLAY_MODE; ++i) Frame();
        Run(1.5);  // the summary slides in
    };

    click(editor->ui()->playButton);
    ASSERT_EQ(editor->state(), State::PRE_PLAY);
    drive();
    EXPECT_EQ(editor->state(), State::FAILURE);
    EXPECT_EQ(Message(), "Fail");
    // The car stops with its centre just short of the wall's first row at 60.
    EXPECT_NEAR(editor->car()->node().WorldPosition().y, 58, 3) << "it met the wall";

    click(editor->ui()->summaryMainButton);  // retry
    EXPECT_EQ(host.retries, 1);
    ASSERT_EQ(editor->state(), State::PRE_PLAY);
    drive();
    EXPECT_EQ(editor->state(), State::FAILURE);

    click(editor->ui()->summarySecondaryButton);  // back to editing
    ASSERT_EQ(editor->state(), State::EDITOR_MODE);
    // The stroke's cells must be in view before the pointer can press on them.
    controller->CenterOn({40, 60}, 40, 0);
    Settle();
    editor->HandleEraseClick();
    // The stroke runs from column 31 to 48 while the wall spans 30 to 49, so the tool must be wide
    // enough to take the outer columns too.
    Press(31, 60);
    DragTo(48, 61);
    Release();
    EXPECT_EQ(section().aboveLayer().CountEntity(Entities::WALL, Entities::WALL), 0);
    // The same stroke now lays ground, which makes the road whole whether or not the eraser took
    // some of it with the wall.
    editor->HandleSelectOption(Entities::NORMAL_GROUND);
    Press(31, 60);
    DragTo(48, 61);
    Release();
    for (int x = 30; x <= 49; ++x)
        ASSERT_EQ(section().groundLayer().Get(x, 60), Entities::NORMAL_GROUND) << x;

    click(editor->ui()->playButton);
    ASSERT_EQ(editor->state(), State::PRE_PLAY);
    drive();
    EXPECT_EQ(editor->state(), State::SUCCESS);
    EXPECT_EQ(Message(), "Success");
    EXPECT_TRUE(editor->HasSucceededOnce());
    // The saved copy must hold the edit as well: none of the upper layer's 80 x 360 cells, 28800
    // in all, may still contain a piece.
    EXPECT_EQ(editor->save().aboveLayer->ids->cells(),
              std::vector<int32_t>(static_cast<size_t>(80 * 360), 0));
}

}  // namespace
}  // namespace dg::testing
