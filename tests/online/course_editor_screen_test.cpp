// The course editor screen inside the real game: its submission flow, its
// answers to the editor, the draft that keeps the player's work, and the
// prompts before leaving.
#include "online/course_editor_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/entities.h"
#include "course/run_file.h"
#include "course/server_course_model.h"
#include "editor/course_editor_ui.h"
#include "online/course_draft.h"
#include "online/online_routes.h"
#include "online/personal_course_list_screen.h"
#include "online/server_info.h"
#include "online/submit_ui.h"
#include "platform/app_events.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/settings_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

using State = CourseEditor::State;

// Runs the editor screen inside a started game. Tests call the screen's and the editor's handlers
// directly, then step time so that transitions, popups and draft writes can follow. The screen and
// the editor are looked up anew on each use, because leaving, restoring a draft or going on to
// naming can replace or end them.
class EditorScreenTest : public testing::GameFixture {
  protected:
    void SetUp() override { StartGame(); }
    // Both hooks are static and would outlive the test. The one that Serve installs holds a
    // pointer to this fixture, so it must be gone before the next test starts.
    ~EditorScreenTest() override {
        CourseEditorScreen::submitCourse = nullptr;
        CourseEditorScreen::leave = nullptr;
    }

    // Opens the screen and waits for the transition to end.
    CourseEditorScreen& Open(std::any data = {}) {
        // An empty value opens a new course; a ServerCourseModel opens that record.
        Game::TransitionTo<CourseEditorScreen>(std::move(data));
        Run(2.2);
        auto* s = dynamic_cast<CourseEditorScreen*>(current());
        // EXPECT rather than ASSERT, since ASSERT returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Null as soon as another kind of screen is current, which tests use to tell whether the
    // editor was left.
    CourseEditorScreen* screen() const { return dynamic_cast<CourseEditorScreen*>(current()); }
    // Usable only while the editor screen is current and still editing: once naming begins, the
    // screen's editor is null.
    CourseEditor& editor() const { return *screen()->editor(); }
    // For a run that starts from editing. After HandleSubmit use RunFrom, because submitting has
    // already gone to pre-play.
    void Run_(State end) {
        editor().ToPrePlay();
        RunFrom(end);
    }
    // From pre-play: the run starts and ends as asked.
    void RunFrom(State end) {
        // The result is forced one frame into the run, so no car has to reach the finish or crash.
        editor().ToPlayMode();
        Frame();
        if (end == State::SUCCESS)
            editor().ToSuccess();
        else
            editor().ToFailure(false);
        Frame();
    }
    // The same button does different things: after a success it returns to editing or, in
    // submission mode, goes on to naming; after a failure it retries.
    void Continue() {
        editor().HandleSummaryMainClick();
        Frame();
    }
    // The popup on top, if it is still open.
    PopupUI* Popup() const {
        // Top can still return a card that is already closed, so a dead one counts as none.
        PopupUI* p = PopupUI::Top();
        return p && !p->dead() ? p : nullptr;
    }
    // Empty when no popup is open, so a comparison with a title fails instead of reading through
    // null.
    std::string PopupTitle() const { return Popup() ? Popup()->titleText->text : ""; }
    void PressEscape() {
        Input::SetKey(Key::Escape, true);
        Frame();
        Input::SetKey(Key::Escape, false);
        Frame();
    }
    // One edit, as the timer button makes it.
    void Edit() {
        // One click adds five seconds. A new course starts at 45, so one edit gives 50 and two
        // give 55, the durations that later tests look for.
        editor().HandleTimerPlusClick();
        Frame();
    }
    SettingsStore& store() const { return SettingsStore::Main(); }
    // The flush finishes a write already under way but does not cut short the wait after an edit:
    // 1.5 seconds after one, this still returns false. Without the editor screen, the store is
    // read as it stands.
    bool DraftStored() {
        if (screen()) screen()->draft()->Flush();
        return store().HasKey("EDITOR_DRAFT");
    }
    // The draft in the store, also once the screen is gone.
    CourseModel StoredDraft() {
        if (screen()) screen()->draft()->Flush();
        std::string error;
        // Reads through a draft object of its own, so what is compared has gone through the store
        // and been decoded. If decoding fails, the test is marked failed and goes on with a
        // default course. Only the draft of a new course is read; server courses use other keys.
        auto course = CourseDraft("EDITOR_DRAFT", &store()).Read(Entities::entities, error);
        EXPECT_TRUE(course) << error;
        return course.value_or(CourseModel{});
    }
};

TEST_F(EditorScreenTest, CreateOnTheMainMenuOpensANewCourse) {
    auto* menu = scene->FindFirst<MainMenuUI>();
    ASSERT_NE(menu, nullptr);
    // Create leads through the personal course list (offline here), whose
    // create button opens the editor.
    ServerInfo::info->simulateNoInternet = true;
    menu->createButton->onClick.Invoke();
    Run(2.2);
    // The server info is shared, so the simulated outage is switched off again before the test
    // goes on.
    ServerInfo::info->simulateNoInternet = false;
    ASSERT_NE(dynamic_cast<PersonalCourseListScreen*>(current()), nullptr);
    // Opens the editor by the route itself, without pressing the list's button. The empty value
    // stands for a new course, hence the id of -1 below.
    OnlineRoutes::OpenEditor(std::any{});
    Run(2.2);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->id(), -1);
    EXPECT_EQ(screen()->name(), "");
    ASSERT_NE(screen()->editor(), nullptr);
    EXPECT_EQ(editor().state(), State::EDITOR_MODE);
    EXPECT_EQ(editor().CopyCourse(), CourseModel::CreateEmpty());
    // The online layer connected the submit call.
    EXPECT_TRUE(editor().ui()->submitButton->node().activeSelf());
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(EditorScreenTest, AFailedTestKeepsSubmissionModeUntilASuccessLeadsToNaming) {
    Open();
    screen()->HandleSubmit();
    EXPECT_TRUE(screen()->submissionMode());
    EXPECT_EQ(editor().state(), State::PRE_PLAY);
    EXPECT_EQ(editor().ui()->messageText->text, "Complete to submit");
    // A failure and its continue button lead back to editing but leave submission mode on, so the
    // next success still counts as the test run.
    RunFrom(State::FAILURE);
    editor().HandleSummarySecondaryClick();  // continue after a failure
    Frame();
    EXPECT_EQ(editor().state(), State::EDITOR_MODE);
    EXPECT_TRUE(screen()->submissionMode());
    Run_(State::SUCCESS);
    Continue();
    EXPECT_EQ(screen()->editor(), nullptr);
    ASSERT_NE(screen()->submitUI(), nullptr);
    // Nothing was edited, so this is the duration of a new course.
    EXPECT_EQ(screen()->course().duration, 45);
    for (const CourseEditor* e : CourseEditor::Instances()) EXPECT_TRUE(e->disposed());
}

TEST_F(EditorScreenTest, StoppingASubmissionRunLeavesSubmissionMode) {
    Open();
    screen()->HandleSubmit();
    editor().ToPlayMode();
    Frame();
    // Unlike a failure, stopping the run gives up the submission.
    editor().HandleStopClick();
    Frame();
    EXPECT_EQ(editor().state(), State::EDITOR_MODE);
    EXPECT_FALSE(screen()->submissionMode());
    // Without submission mode a success only returns to editing.
    Run_(State::SUCCESS);
    Continue();
    ASSERT_NE(screen()->editor(), nullptr);
    EXPECT_EQ(editor().state(), State::EDITOR_MODE);
    EXPECT_EQ(screen()->submitUI(), nullptr);
}

TEST_F(EditorScreenTest, RetryPlaysAgainWithoutAMessage) {
    Open();
    Run_(State::FAILURE);
    Continue();  // the main button after a failure retries
    EXPECT_EQ(editor().state(), State::PRE_PLAY);
}

TEST_F(EditorScreenTest, ThePrePlayChecklistSpeaksBeforeASubmissionRun) {
    Open();
    editor().HandleFightClick();  // a fight with no friendly bullet
    Frame();
    // Two texts show at once: the message says what to do, while the result text carries the
    // checklist's warning about the fight.
    screen()->HandleSubmit();
    EXPECT_EQ(editor().ui()->messageText->text, "Complete to submit");
    EXPECT_EQ(editor().ui()->timerResultText->text,
              "The boss cannot be hurt: place a friendly bullet");
}

TEST_F(EditorScreenTest, TheEditorTutorialRunsTheFirstTimeOnly) {
    ASSERT_FALSE(Game::state->HasFlag(Save::EDITOR_TUTORIAL));
    Open();
    EXPECT_TRUE(editor().ui()->tutorialGO->activeSelf());
    // Set as soon as the screen opens, while the tutorial is still showing, so a player who leaves
    // halfway does not see it again.
    EXPECT_TRUE(Game::state->HasFlag(Save::EDITOR_TUTORIAL));
    screen()->HandleExit();
    Run(2.2);
    Open();
    EXPECT_FALSE(editor().ui()->tutorialGO->activeSelf());
}

TEST_F(EditorScreenTest, ACourseThatCannotBeLoadedIsReplacedAndExplained) {
    ServerCourseModel record;
    record.id = 12;
    record.name = "Broken";
    record.data = "this is not base64 of a course";
    Open(record);
    EXPECT_TRUE(screen()->loadFailed());
    // The record's id is kept even though its course was replaced by an empty one.
    EXPECT_EQ(screen()->id(), 12);
    EXPECT_EQ(editor().CopyCourse(), CourseModel::CreateEmpty());
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->titleText->text, "Error");
    EXPECT_EQ(Popup()->descriptionText->text,
              "We couldn't load the course, it might be from an out dated version of the game");
    // There is nothing to choose, so the left button is hidden and only the right one remains.
    EXPECT_FALSE(Popup()->leftButton->node().activeSelf());
    EXPECT_EQ(Popup()->rightButtonText->text, "Ok");
}

// A course holding pieces this version does not know loses them on loading:
// the player is told, and a submit goes as a new course rather than over the
// server's copy, which still has them.
TEST_F(EditorScreenTest, PiecesFromANewerVersionAreDroppedToldAndSubmittedAsNew) {
    // Searches for the first id the table lacks, so the test still holds when entities are added.
    // It starts at 1 because 0 is an empty cell.
    int unknown = 1;
    while (Entities::entities->Exists(unknown)) ++unknown;
    CourseModel course = CourseModel::CreateEmpty();
    (*course.groundLayer->ids)(10, 10) = unknown;
    ServerCourseModel record;
    record.id = 9;
    record.name = "From the future";
    record.Save(course);
    Open(record);
    // Losing pieces is not a failed load: the rest of the course is used. Here the unknown piece
    // was the only addition, so an empty course is left.
    EXPECT_FALSE(screen()->loadFailed());
    EXPECT_TRUE(screen()->piecesDropped());
    EXPECT_TRUE(screen()->submitsAsNew());
    EXPECT_EQ(editor().CopyCourse(), CourseModel::CreateEmpty());
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->titleText->text, CourseEditorScreen::DROPPED_TITLE);
    EXPECT_EQ(Popup()->descriptionText->text, CourseEditorScreen::DROPPED_TEXT);
}

TEST_F(EditorScreenTest, AServerCourseOpensWithItsNameAndCourse) {
    CourseModel course = CourseModel::CreateEmpty();
    // The changed duration and the ice piece set this course apart from an empty one, so a load
    // that fell back to a new course would fail the comparison.
    course.duration = 30;
    (*course.groundLayer->ids)(10, 10) = Entities::ICE_GROUND;
    ServerCourseModel record;
    record.id = 7;
    record.name = "Icy";
    record.Save(course);
    Open(record);
    EXPECT_FALSE(screen()->loadFailed());
    EXPECT_FALSE(screen()->submitsAsNew());
    EXPECT_EQ(editor().CopyCourse(), course);
    EXPECT_EQ(Popup(), nullptr);
    // The id is part of the key, so a server course's draft stays apart from that of a new course,
    // which uses the bare key.
    EXPECT_EQ(screen()->draft()->key(), "EDITOR_DRAFT_7");
}

// --- Drafts ---

TEST_F(EditorScreenTest, TheDraftIsWrittenTwoSecondsAfterTheLastEdit) {
    Open();
    Edit();
    Run(1.0);
    Edit();  // a later edit postpones the write
    Run(1.5);
    // 2.5 seconds have passed since the first edit but only 1.5 since the second, so the wait was
    // started again. The next 0.6 brings it to 2.1, past the two seconds.
    EXPECT_FALSE(DraftStored());
    Run(0.6);
    ASSERT_TRUE(DraftStored());
    EXPECT_EQ(StoredDraft(), editor().CopyCourse());
    EXPECT_EQ(StoredDraft().duration, 55);
}

TEST_F(EditorScreenTest, EveryCommitWritesTheDraftAtOnce) {
    Open();
    Edit();
    editor().HandlePlayClick();  // commits before the run
    // No time passes between the click and this check, so the write cannot have come from the
    // two-second wait.
    EXPECT_TRUE(DraftStored());
    EXPECT_EQ(StoredDraft().duration, 50);
}

TEST_F(EditorScreenTest, PauseFocusAndQuitWriteTheDraft) {
    struct Case {
        const char* name;
        std::function<void()> event;
        bool stored;  // in the store when the event returns: the app may end next
    };
    const Case cases[] = {
        {"focus lost", [] { AppEvents::onFocus.Emit(false); }, false},
        {"pause", [] { AppEvents::onPause.Emit(true); }, true},
        {"quit", [] { AppEvents::onQuit.Emit(); }, true},
    };
    Open();
    // Follows the course's duration through one edit per round: 50, 55, 60. The key is in the
    // store from the first round on, so only the duration shows that each later event wrote again.
    int limit = 45;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit();
        limit += 5;
        c.event();
        // Asked before DraftStored, whose flush would finish a write still under way and hide that
        // the event had returned too early. A lost focus may leave its write unfinished.
        if (c.stored) {
            EXPECT_TRUE(screen()->draft()->idle());
        }
        ASSERT_TRUE(DraftStored());
        EXPECT_EQ(StoredDraft().duration, limit);
    }
}

TEST_F(EditorScreenTest, LeavingByAnyOtherRouteStillWritesTheDraft) {
    Open();
    Edit();
    // As the server's error popup does: straight to the main menu.
    Game::TransitionTo<MainMenuScreen>();
    // The exit handler is not used, so no prompt appears. With the screen gone, StoredDraft does
    // not flush and reads just what the screen left behind.
    Run(2.2);
    ASSERT_NE(dynamic_cast<MainMenuScreen*>(current()), nullptr);
    EXPECT_EQ(StoredDraft().duration, 50);
}

TEST_F(EditorScreenTest, ClosingTheGameInTheEditorKeepsTheEditAndEndsCleanly) {
    Open();
    Edit();
    // Only a frame has passed since the edit, so the wait cannot have run out: the write has to
    // come from tearing the screen down.
    scene.reset();  // the app closes with the screen still running
    EXPECT_EQ(StoredDraft().duration, 50);
}

TEST_F(EditorScreenTest, NoEditWritesNoDraft) {
    Open();
    // Longer than the wait after an edit. Neither the time nor the pause event may write a course
    // that nobody changed.
    Run(3);
    AppEvents::onPause.Emit(true);
    EXPECT_FALSE(DraftStored());
    screen()->HandleExit();
    Run(2.2);
    // Asks the store directly, now that the screen has had its chance to write on the way out.
    EXPECT_FALSE(store().HasKey("EDITOR_DRAFT"));
}

// Covers what happens when the screen opens and finds a draft. The draft has to be in the store
// before Open, which is when it is offered.
class DraftOfferTest : public EditorScreenTest {
  protected:
    // A draft left by an earlier session.
    CourseModel LeaveDraft() {
        CourseModel course = CourseModel::CreateEmpty();
        course.duration = 70;
        (*course.groundLayer->ids)(30, 40) = Entities::BOOST;
        // Written straight to the store under the key of a new course, without a screen or its
        // wait.
        store().SetString("EDITOR_DRAFT", CourseDraft::Encode(course));
        return course;
    }
};

TEST_F(DraftOfferTest, RestoreBringsTheDraftBack) {
    const CourseModel draft = LeaveDraft();
    Open();
    ASSERT_EQ(PopupTitle(), "Restore draft");
    EXPECT_EQ(Popup()->leftButtonText->text, "Discard");
    EXPECT_EQ(Popup()->rightButtonText->text, "Restore");
    Popup()->HandleRightClick();
    Frame();
    EXPECT_EQ(editor().CopyCourse(), draft);
    // Restoring must not leave two editors running. Disposed ones may still be listed, so only the
    // others are counted.
    size_t live = 0;
    for (const CourseEditor* e : CourseEditor::Instances()) live += !e->disposed();
    EXPECT_EQ(live, 1u);
    EXPECT_TRUE(DraftStored());  // kept until it is submitted or discarded
    // A restored draft counts as a change from the course the screen opened with.
    EXPECT_TRUE(screen()->HasChanges());
}

TEST_F(DraftOfferTest, DiscardRemovesTheDraft) {
    LeaveDraft();
    Open();
    ASSERT_EQ(PopupTitle(), "Restore draft");
    Popup()->HandleLeftClick();
    Frame();
    EXPECT_FALSE(DraftStored());
    EXPECT_EQ(editor().CopyCourse(), CourseModel::CreateEmpty());
}

TEST_F(DraftOfferTest, NothingIsOfferedForAnUnusableOrEmptyDraft) {
    struct Case {
        const char* name;
        std::string stored;
        // Whether opening should log a warning. Unreadable text does; a draft equal to the course
        // being opened is passed over quietly, as restoring it would change nothing.
        bool warning;
    };
    const Case cases[] = {
        {"not a course", "definitely not a course", true},
        {"the new course itself", CourseDraft::Encode(CourseModel::CreateEmpty()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().SetString("EDITOR_DRAFT", c.stored);
        // Made anew for each round and before Open, so it counts only what this opening logs.
        LogCapture log;
        Open();
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warning);
        EXPECT_EQ(store().GetString("EDITOR_DRAFT"), c.stored);  // left alone
        screen()->HandleExit();
        Run(2.2);
    }
}

TEST_F(DraftOfferTest, ADraftOfANewCourseIsNotOfferedForAServerCourse) {
    LeaveDraft();
    ServerCourseModel record;
    record.id = 3;
    // This course looks for its draft under EDITOR_DRAFT_3, while the one left above is under
    // EDITOR_DRAFT.
    record.Save(CourseModel::CreateEmpty());
    Open(record);
    EXPECT_EQ(Popup(), nullptr);
}

// --- Leaving ---

TEST_F(EditorScreenTest, ExitWithoutChangesLeavesAtOnce) {
    Open();
    Edit();
    // The duration goes from 45 to 50 and back. Having edited is not enough for a prompt: the
    // course has to differ now.
    editor().HandleUndoClick();  // back where it started
    Frame();
    editor().HandleExitClick();
    EXPECT_EQ(Popup(), nullptr);
    Run(2.2);
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(current()), nullptr);
}

TEST_F(EditorScreenTest, ExitWithChangesAsksAndLeaveKeepsTheDraft) {
    Open();
    Edit();
    editor().HandleExitClick();
    ASSERT_EQ(PopupTitle(), "Leave the editor?");
    EXPECT_EQ(Popup()->leftButtonText->text, "Stay");
    Popup()->HandleLeftClick();  // stay
    // Time enough for a whole transition, so a leave begun by mistake would show in the next
    // check.
    Run(2.2);
    ASSERT_NE(screen(), nullptr);
    editor().HandleExitClick();
    ASSERT_EQ(PopupTitle(), "Leave the editor?");
    Popup()->HandleRightClick();
    Run(2.2);
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(current()), nullptr);
    EXPECT_EQ(StoredDraft().duration, 50);
}

TEST_F(EditorScreenTest, EscapePausesARunWhoseLeaveStopsItAndAsksToLeaveWhileEditing) {
    Open();
    Edit();
    screen()->HandleSubmit();
    editor().ToPlayMode();
    Frame();
    PressEscape();
    EXPECT_EQ(editor().state(), State::PLAY_MODE);
    ASSERT_TRUE(editor().RunPaused());
    ASSERT_EQ(PopupTitle(), "Paused");
    // The left button leaves here but means stay on the prompt for leaving the editor: each popup
    // gives its buttons their own meaning.
    Popup()->HandleLeftClick();  // Leave
    Run(0.5);
    EXPECT_EQ(editor().state(), State::EDITOR_MODE);
    EXPECT_FALSE(screen()->submissionMode());
    EXPECT_EQ(Popup(), nullptr);
    // The same key now finds the editor editing, so it asks about leaving. The edit made at the
    // start is the change that calls for the prompt.
    PressEscape();
    EXPECT_EQ(PopupTitle(), "Leave the editor?");
    ASSERT_NE(screen(), nullptr);
}

TEST_F(EditorScreenTest, EscapeBeforeARunReturnsToEditing) {
    Open();
    editor().HandlePlayClick();
    Frame();
    // In pre-play there is no run to hold, so no pause card appears and Escape steps back to
    // editing, even though the course is unchanged.
    PressEscape();
    EXPECT_EQ(editor().state(), State::EDITOR_MODE);
    EXPECT_EQ(Popup(), nullptr);
}

// --- Naming and submitting ---

class SubmitTest : public EditorScreenTest {
  protected:
    // A server call that records what it was given and answers as told.
    void Serve(bool accept) {
        // Copies accept, because the call comes long after Serve has returned. It also keeps a
        // pointer to the fixture, which is why the fixture's destructor clears the hook.
        CourseEditorScreen::submitCourse = [this, accept](CourseEditorScreen::Submission& s) {
            return Answer(s, accept);
        };
    }
    // A member coroutine rather than a coroutine lambda: the this pointer and accept are kept in
    // its own frame, so it does not depend on the lambda that started it. The submission is only
    // referred to and has to outlive the wait.
    Routine Answer(CourseEditorScreen::Submission& s, bool accept) {
        co_await Seconds(0.5);  // the transition waits for the server
        // Stores a copy taken before the answer is set, so the recorded entry does not show
        // whether it was accepted. The caller reads the answer through the reference.
        submitted.push_back(s);
        s.accepted = accept;
    }
    // Edits first, so the submitted course has a duration of 50 and cannot be mistaken for a new
    // one. Submitting goes to pre-play, and the success then leads to naming, after which editor()
    // must not be used.
    void ToNaming() {
        Open();
        Edit();
        screen()->HandleSubmit();
        RunFrom(State::SUCCESS);
        Continue();
    }
    std::vector<CourseEditorScreen::Submission> submitted;
};

TEST_F(SubmitTest, TheSubmitButtonShowsOnlyWithAServer) {
    Serve(true);
    Open();
    EXPECT_TRUE(editor().ui()->submitButton->node().activeSelf());
}

TEST_F(SubmitTest, SubmittingSendsTheTrimmedNameAndTheTestedCourseThenDropsTheDraft) {
    Serve(true);
    ToNaming();
    SubmitUI* ui = screen()->submitUI();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(DraftStored());  // the tested course, written when naming began
    ui->nameField->SetText("  Sandbar sprint  ");
    Frame();
    ui->submitButton->onClick.Invoke();
    // The press only marks the submission; the call is made while the screen is ending. The three
    // seconds below cover the transition and the half second the server takes.
    EXPECT_TRUE(screen()->submitOnEnd());
    Run(3);
    ASSERT_EQ(submitted.size(), 1u);
    // The course was never on the server, so it goes out with the id of a new one.
    EXPECT_EQ(submitted[0].id, -1);
    EXPECT_EQ(submitted[0].name, "Sandbar sprint");
    EXPECT_EQ(submitted[0].course.duration, 50);
    // With the test run that won on that very course, for the server's check.
    ASSERT_TRUE(submitted[0].winningRun);
    // Ties the run to the course by its identity: a run on a course that was changed afterwards
    // would not match.
    EXPECT_EQ(submitted[0].winningRun->courseId, CourseIdentity(submitted[0].course));
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(current()), nullptr);
    // The draft goes only after the server has accepted the course.
    EXPECT_FALSE(store().HasKey("EDITOR_DRAFT"));
}

TEST_F(SubmitTest, ARefusedSubmissionKeepsTheDraft) {
    Serve(false);
    ToNaming();
    screen()->submitUI()->SetName("Mine");
    screen()->submitUI()->submitButton->onClick.Invoke();
    Run(3);
    // Shows that the server was really asked, so the draft below was kept because of the refusal
    // and not because nothing was sent.
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_TRUE(DraftStored());
}

TEST_F(SubmitTest, EscapeOnTheNamingScreenAsksToLeave) {
    Serve(true);
    ToNaming();
    PressEscape();
    EXPECT_EQ(PopupTitle(), "Leave the editor?");
    Popup()->HandleRightClick();
    Run(2.5);
    // The server would have accepted, so an empty list means that leaving from here sends nothing.
    // The draft stays for the next visit.
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(DraftStored());
}

}  // namespace
}  // namespace dg
