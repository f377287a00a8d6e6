// The two authoring hosts in a scene of their own: what they save, where,
// in which form, and what they answer the editor.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "course/course_file.h"
#include "course/course_section.h"
#include "course/course_templates.h"
#include "editor/editor_fixture.h"
#include "platform/app_events.h"
#include "platform/game_clock.h"
#include "platform/log.h"
#include "presentation/popup_ui.h"
#include "shell/course_asset_editor.h"
#include "shell/play_course.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

// Binary mode keeps the bytes exact, since several tests compare whole files. A file that cannot
// be opened gives an empty string, not an error.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's own tests in this binary start and end whole games, whose
// catalog leaves with them: these tests bring one of their own.
class OwnCatalog {
  protected:
    // The table is filled once and, being static, outlives every test that registers it. The
    // earlier pointer is saved before Register puts the new table in its place, so that the
    // destructor can hand it back.
    OwnCatalog() : _previous(Entities::entities) {
        static Entities table = [] {
            Entities t;
            RegisterCourseTemplates(t);
            return t;
        }();
        Entities::Register(&table);
        Entities::Initialize();
    }
    ~OwnCatalog() { Entities::Register(_previous); }

  private:
    Entities* _previous;
};

// The order of the bases matters: OwnCatalog is built before EditorFixture and destroyed after it,
// so the catalog is in place for the fixture's whole life, its setup and teardown included.
class AuthoringHostTest : private OwnCatalog, public EditorFixture {
  protected:
    // The quit flag is static and outlasts a test. It is cleared on both sides, so a quit asked
    // for elsewhere cannot satisfy an expectation here, nor one from here reach a later test.
    AuthoringHostTest() { AppEvents::quitRequested = false; }
    ~AuthoringHostTest() override { AppEvents::quitRequested = false; }

    // Encodes with the registered catalog, so it needs OwnCatalog's setup. The stream is a
    // temporary that closes at the end of its statement: the file is complete when the path is
    // returned.
    std::string Write(const std::string& name, const CourseModel& course, CourseFormat format) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary)
            << EncodeCourseFile(course, format, *Entities::entities);
        return path;
    }
    static CourseModel WithDuration(int duration) {
        CourseModel m = CourseModel::CreateEmpty();
        m.duration = duration;
        return m;
    }
    // Returns the text, not the path as Write does, so that a test can compare it with the file's
    // bytes later.
    std::string WriteText(const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name), std::ios::binary) << text;
        return text;
    }
    // An unreadable or missing course comes back as an empty optional and the error text is
    // dropped, so callers check the result where a failure is possible.
    std::optional<CourseModel> Decode(const std::string& path) {
        std::string error;
        return DecodeCourseFile(Read(path), Entities::entities, error);
    }

    // Opens with true as the second argument, under which a path with no file yet is accepted. The
    // asset has to be set before the two frames run, because the editor is created during them;
    // without an asset there is none. The scene owns the host, so the reference is good until its
    // node is destroyed.
    CourseAssetEditor& Edit(const std::string& path) {
        auto file = std::make_unique<CourseFileAsset>();
        std::string error;
        EXPECT_TRUE(file->Open(path, true, error)) << error;
        auto* host = scene->CreateNode("Authoring")->AddBehaviour<CourseAssetEditor>();
        host->asset = std::move(file);
        Frames(2);
        return *host;
    }
    // Like Edit, but every file must already exist, and both the save switch and the full list of
    // courses are in place before the frames that open the first one.
    PlayCourse& Play(const std::vector<std::string>& paths, bool save) {
        auto* host = scene->CreateNode("Authoring")->AddBehaviour<PlayCourse>();
        host->save = save;
        for (const std::string& p : paths) {
            host->courses.emplace_back();
            std::string error;
            EXPECT_TRUE(host->courses.back().Open(p, false, error)) << error;
        }
        Frames(2);
        return *host;
    }
    // Control goes down before S, so the frame that sees S pressed also sees the modifier. The
    // second frame runs with both keys up, which lets a later call count as a new press.
    void CtrlS() {
        Input::SetKey(Key::Control, true);
        Input::SetKey(Key::S, true);
        Frame();
        Input::SetKey(Key::S, false);
        Input::SetKey(Key::Control, false);
        Frame();
    }

    TempDir dir;
    LogCapture quiet;  // "Saved PATH" and the course names stay out of the test output
};

TEST_F(AuthoringHostTest, CtrlSKeepsTheFormTheFileWasReadIn) {
    // The names say nothing: the form is told from the content.
    const struct {
        CourseFormat format;
        const char* name;
    } cases[] = {{CourseFormat::BYTES, "bytes.course"},
                 {CourseFormat::BASE64, "base64.course"},
                 {CourseFormat::JSON, "json.course"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, WithDuration(30), c.format);
        CourseAssetEditor& host = Edit(path);
        ASSERT_NE(host.editor(), nullptr);
        // Changes the model directly instead of painting with the pointer. The cell is looked up
        // again after decoding, to show that the save wrote the edited course and not the one that
        // was read.
        host.editor()->editedCourse()->Set(20, 50, Entities::ICE_GROUND, 0, true, Shape::SQUARE,
                                           false);
        CtrlS();
        const std::string saved = Read(path);
        EXPECT_EQ(CourseFileFormat(saved), c.format);
        std::optional<CourseModel> back = Decode(path);
        ASSERT_TRUE(back);
        EXPECT_EQ((*back->groundLayer->ids)(20, 50), Entities::ICE_GROUND);
        EXPECT_EQ(back->duration, 30);
        EXPECT_EQ(host.DumpState()["saves"], 1);
        EXPECT_EQ(host.DumpState()["note"], "Saved");
        // The host leaves the scene before the next case, so one editor at a time gets the keys
        // and the quit signal.
        host.node().Destroy();
        Frame();
    }
}

TEST_F(AuthoringHostTest, TheNoteGoesAfterAWhile) {
    CourseAssetEditor& host = Edit(Write("c.json", WithDuration(30), CourseFormat::JSON));
    CtrlS();
    EXPECT_EQ(host.DumpState()["note"], "Saved");
    // Runs a tenth of a second past the note's lifetime, so that rounding in the frame steps
    // cannot leave it just short of the limit.
    Run(AuthoringHost::NOTE_SECONDS + 0.1);
    EXPECT_EQ(host.DumpState()["note"], "");
}

TEST_F(AuthoringHostTest, AMissingFileIsANewCourseWrittenOnQuitInTheFormOfItsName) {
    const struct {
        const char* name;
        CourseFormat format;
    } cases[] = {{"new.json", CourseFormat::JSON},
                 {"new.b64", CourseFormat::BASE64},
                 {"new.bin", CourseFormat::BYTES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        CourseAssetEditor& host = Edit(path);
        ASSERT_NE(host.editor(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(path));  // nothing is written before a save
        // The save happens inside the signal's handler: the file is read on the next line with no
        // frame in between. With no content to tell the form from, the extension decides it.
        AppEvents::onQuit.Emit();
        EXPECT_EQ(CourseFileFormat(Read(path)), c.format);
        std::optional<CourseModel> back = Decode(path);
        ASSERT_TRUE(back);
        const CourseModel empty = CourseModel::CreateEmpty();
        EXPECT_EQ(*back->groundLayer->ids, *empty.groundLayer->ids);
        EXPECT_EQ(back->duration, empty.duration);
        host.node().Destroy();
        Frame();
    }
}

// The two extra line breaks at the end of the text are the hand-made layout. Bytes are compared
// rather than decoded courses, since a rewrite could keep the course and still lose them.
TEST_F(AuthoringHostTest, QuittingWritesTheFileOnlyWhenTheCourseChanged) {
    // Written by hand: its layout must survive a look in the editor.
    const std::string text = WriteText(
        "c.json",
        EncodeCourseFile(WithDuration(30), CourseFormat::JSON, *Entities::entities) + "\n\n");
    CourseAssetEditor& host = Edit(dir.File("c.json"));
    host.editor()->ToPrePlay();  // a playtest changes nothing
    host.editor()->ToEditMode();
    AppEvents::onQuit.Emit();
    EXPECT_EQ(Read(dir.File("c.json")), text);
    EXPECT_EQ(host.DumpState()["saves"], 0);
}

// A file the editor would not have written (a wall in the painting margin, a
// limit the timer buttons never make): a look changes nothing in it, opening
// it says what a save leaves out, and an edit keeps the file's limit.
TEST_F(AuthoringHostTest, AFileIsWrittenOnlyAfterAnEditAndKeepsItsLimit) {
    // The limits include a negative one and 3, which is no multiple of the 5 that the timer
    // buttons step by. Two cases also carry the margin wall, so that both the reported and the
    // silent opening are seen.
    const struct {
        int duration;
        bool marginWall;
    } cases[] = {{-5, false}, {3, true}, {30, true}, {200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        CourseModel course = WithDuration(c.duration);
        // Column 0 lies outside the painting columns 2 to 77, so this wall is dropped by a save.
        // The one at (40, 50) lies inside them and has to survive.
        if (c.marginWall) (*course.aboveLayer->ids)(0, 50) = Entities::WALL;
        (*course.aboveLayer->ids)(40, 50) = Entities::WALL;
        const std::string text =
            WriteText("c.json", EncodeCourseFile(course, CourseFormat::JSON, *Entities::entities));

        CourseAssetEditor& look = Edit(dir.File("c.json"));
        EXPECT_EQ(look.editor()->duration(), c.duration);
        const nlohmann::json dropped = look.DumpState()["dropped"];
        ASSERT_EQ(dropped.size(), c.marginWall ? 1u : 0u);
        // A position of 0 means that the note begins with the warning; npos means that it is
        // absent.
        EXPECT_EQ(look.DumpState()["note"].get<std::string>().find("Saving drops cells"),
                  c.marginWall ? 0u : std::string::npos);
        if (c.marginWall) {
            EXPECT_NE(dropped[0].get<std::string>().find(
                          "above: 1 terrain cell outside the painting area (columns 2 to 77, "
                          "rows 1 to 358), the first at (0, 50)"),
                      std::string::npos)
                << dropped;
        }
        look.editor()->ToPrePlay();
        look.editor()->ToEditMode();
        AppEvents::onQuit.Emit();
        EXPECT_EQ(Read(dir.File("c.json")), text);
        look.node().Destroy();
        Frame();

        // The file is opened afresh, so the ice cell set below is the one change that makes
        // quitting write. The margin wall was still on disk after the look and goes with this
        // save, while a limit such as -5 comes back as it was.
        CourseAssetEditor& edit = Edit(dir.File("c.json"));
        edit.editor()->editedCourse()->Set(20, 50, Entities::ICE_GROUND, 0, true, Shape::SQUARE,
                                           false);
        AppEvents::onQuit.Emit();
        std::optional<CourseModel> back = Decode(dir.File("c.json"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->duration, c.duration);
        EXPECT_EQ((*back->groundLayer->ids)(20, 50), Entities::ICE_GROUND);
        EXPECT_EQ((*back->aboveLayer->ids)(40, 50), Entities::WALL);
        EXPECT_EQ((*back->aboveLayer->ids)(0, 50), 0);
        edit.node().Destroy();
        Frame();
    }
}

TEST_F(AuthoringHostTest, TheEditorAnswersAsAnAuthoringTool) {
    CourseAssetEditor& host = Edit(Write("c.bin", WithDuration(30), CourseFormat::BYTES));
    EXPECT_FALSE(host.EnableSubmitAndExit());
    EXPECT_FALSE(host.SkipCelebration());
    EXPECT_FALSE(host.EnableRating());
    EXPECT_FALSE(host.ShowEditTutorial());
    CourseEditor& e = *host.editor();
    // Each answer starts from a different state than it ends in: stop leads from pre-play to
    // editing, retry from editing to pre-play, and continue back to editing.
    e.ToPrePlay();
    host.HandleStopDuringRun();
    EXPECT_EQ(e.state(), CourseEditor::EDITOR_MODE);
    host.HandleRetryAfterRun();
    EXPECT_EQ(e.state(), CourseEditor::PRE_PLAY);
    host.HandleContinueAfterRun();
    EXPECT_EQ(e.state(), CourseEditor::EDITOR_MODE);
}

// Without an asset the host logs an error and makes no editor. SaveCurrent then returns false, yet
// saveFailed stays false: having nothing to save is kept apart from a write that went wrong.
TEST_F(AuthoringHostTest, AnEditorWithoutAFileOnlySaysSo) {
    auto* host = scene->CreateNode("Authoring")->AddBehaviour<CourseAssetEditor>();
    Frames(2);
    EXPECT_EQ(host->editor(), nullptr);
    EXPECT_TRUE(quiet.Contains(LogLevel::Error, "Define asset"));
    EXPECT_FALSE(host->SaveCurrent());
    AppEvents::onQuit.Emit();  // nothing to save, nothing to fail
    EXPECT_FALSE(host->saveFailed());
}

// Escape pauses a run without changing its state, so PLAY_MODE alone does not tell a paused run
// from a moving one; RunPaused does. After Leave, the frames give the popup time to close, and the
// clock must no longer be held, or the editor would stay frozen.
TEST_F(AuthoringHostTest, EscapePausesARunAndItsLeaveStopsIt) {
    CourseAssetEditor& host = Edit(Write("c.json", WithDuration(30), CourseFormat::JSON));
    CourseEditor& e = *host.editor();
    e.ToPrePlay();
    e.ToPlayMode();
    Frame();
    ASSERT_EQ(e.state(), CourseEditor::PLAY_MODE);
    Input::SetKey(Key::Escape, true);
    Frame();
    Input::SetKey(Key::Escape, false);
    Frame();
    EXPECT_EQ(e.state(), CourseEditor::PLAY_MODE);
    ASSERT_TRUE(e.RunPaused());
    ASSERT_NE(PopupUI::Top(), nullptr);
    PopupUI::Top()->HandleLeftClick();  // Leave
    Frames(30);
    EXPECT_EQ(e.state(), CourseEditor::EDITOR_MODE);
    EXPECT_FALSE(GameClock::Holding());
}

// The limits 20, 30 and 40 tell the courses apart, so 20 + 10 * i shows which file is open at step
// i. The quit request may appear only after the third continue, when no editor is left.
TEST_F(AuthoringHostTest, PlayGoesThroughTheFilesInTurnAndEndsAfterTheLast) {
    const std::vector<std::string> paths{Write("a.json", WithDuration(20), CourseFormat::JSON),
                                         Write("b.bin", WithDuration(30), CourseFormat::BYTES),
                                         Write("c.txt", WithDuration(40), CourseFormat::BASE64)};
    LogCapture log;
    PlayCourse& host = Play(paths, false);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(host.editor(), nullptr);
        EXPECT_EQ(host.editor()->duration(), 20 + 10 * i);
        EXPECT_EQ(host.editor()->state(), CourseEditor::PRE_PLAY);  // straight to tap-to-play
        EXPECT_TRUE(log.Contains(LogLevel::Info, paths[static_cast<size_t>(i)]));
        EXPECT_FALSE(AppEvents::quitRequested);
        host.HandleContinueAfterRun();  // without saving, continue goes on
        Frame();
    }
    EXPECT_EQ(host.editor(), nullptr);
    EXPECT_TRUE(AppEvents::quitRequested);
    // Nothing was saved.
    EXPECT_EQ(Decode(paths[0])->duration, 20);
}

TEST_F(AuthoringHostTest, PlayWithSaveEditsEachAndSavesItOnTheWayToTheNext) {
    const std::vector<std::string> paths{Write("a.json", WithDuration(20), CourseFormat::JSON),
                                         Write("b.bin", WithDuration(30), CourseFormat::BYTES)};
    PlayCourse& host = Play(paths, true);
    CourseEditor* first = host.editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->state(), CourseEditor::EDITOR_MODE);
    first->HandleTimerPlusClick();  // 20 -> 25
    // A run's end goes back to editing the same course.
    first->ToPrePlay();
    host.HandleStopDuringRun();
    EXPECT_EQ(host.editor(), first);
    EXPECT_EQ(first->state(), CourseEditor::EDITOR_MODE);
    // Stopping a run does not save: the editor is at 25 by now while the file still holds 20.
    EXPECT_EQ(Decode(paths[0])->duration, 20);

    // Submit writes 25 to the first file and moves on, and the frame lets the next course open.
    // From here the test asks the host for its editor again, as `first` belonged to the course
    // just left.
    host.HandleSubmit();  // the panel's submit and exit go on
    Frame();
    EXPECT_EQ(Decode(paths[0])->duration, 25);
    EXPECT_EQ(CourseFileFormat(Read(paths[0])), CourseFormat::JSON);
    ASSERT_NE(host.editor(), nullptr);
    EXPECT_EQ(host.editor()->duration(), 30);
    EXPECT_EQ(host.index(), 1);

    host.editor()->HandleTimerMinusClick();  // 30 -> 25
    // Exit saves as submit does. This is the last file, so what follows is the quit request and
    // not another editor.
    host.HandleExit();
    Frame();
    EXPECT_EQ(Decode(paths[1])->duration, 25);
    EXPECT_EQ(CourseFileFormat(Read(paths[1])), CourseFormat::BYTES);
    EXPECT_TRUE(AppEvents::quitRequested);
}

// With no run in progress, Escape opens a question instead of a pause, and the quit flag stays
// clear until it is answered. The answer sets it at once, with no frame needed.
TEST_F(AuthoringHostTest, EscapeWhileEditingAsksBeforeLeaving) {
    CourseAssetEditor& host = Edit(Write("c.json", WithDuration(30), CourseFormat::JSON));
    Input::SetKey(Key::Escape, true);
    Frame();
    Input::SetKey(Key::Escape, false);
    Frame();
    EXPECT_EQ(host.editor()->state(), CourseEditor::EDITOR_MODE);
    ASSERT_EQ(Popups(), 1u);
    EXPECT_FALSE(AppEvents::quitRequested);
    PopupUI::Top()->HandleRightClick();  // "Yes"
    EXPECT_TRUE(AppEvents::quitRequested);
}

TEST_F(AuthoringHostTest, ASaveThatFailsSaysSoAndIsRemembered) {
    // The folder has to exist while the file is opened and be gone when it is saved, so that the
    // write itself is what fails. remove takes an empty directory only, so this also relies on
    // opening having written nothing.
    std::filesystem::create_directory(dir.File("gone"));
    const std::string path = dir.File("gone/c.json");
    CourseAssetEditor& host = Edit(path);
    std::filesystem::remove(dir.File("gone"));
    CtrlS();
    EXPECT_EQ(host.DumpState()["note"], "Not saved");
    EXPECT_EQ(host.DumpState()["saves"], 0);
    EXPECT_TRUE(host.saveFailed());
    EXPECT_TRUE(quiet.Contains(LogLevel::Error, "cannot write " + path));
}

TEST_F(AuthoringHostTest, PlayingSkipsACourseWithoutAStart) {
    CourseModel noStart = WithDuration(20);
    // An empty course already has a start, so each START cell is cleared to make one that cannot
    // be run.
    Grid& ground = *noStart.groundLayer->ids;
    for (int x = 0; x < ground.Width(); ++x)
        for (int y = 0; y < ground.Height(); ++y)
            if (ground(x, y) == Entities::START) ground(x, y) = 0;
    const std::vector<std::string> paths{Write("a.json", noStart, CourseFormat::JSON),
                                         Write("b.json", WithDuration(30), CourseFormat::JSON)};
    // The skip takes place while the host is opening its first course: after the two frames in
    // Play it already stands at index 1, ready to run, with the skipped path in a warning.
    PlayCourse& host = Play(paths, false);
    ASSERT_NE(host.editor(), nullptr);
    EXPECT_EQ(host.index(), 1);
    EXPECT_EQ(host.editor()->state(), CourseEditor::PRE_PLAY);
    EXPECT_TRUE(quiet.Contains(LogLevel::Warning, paths[0] + ": the course has no start"));
}

}  // namespace
}  // namespace dg::testing
