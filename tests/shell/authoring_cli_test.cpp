// `driftgrid --edit` and `driftgrid --play` as a user runs them: mistakes on
// the command line end with 2, files that cannot be used with 1 (and stay as
// they were), and the development keys answer only when asked for.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "course/course_file.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

// A game killed by a signal gives -1, which matches no expected code, so a crash cannot pass for
// an orderly exit.
int ExitCode(const GameRun& run) {
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

class AuthoringCliTest : public ::testing::Test {
  protected:
    AuthoringCliTest() {
        // Built once per process and shared by all the tests. Being static, it outlives each
        // fixture that points to it, and encoding and decoding both need it.
        static Entities table = [] {
            Entities t;
            RegisterCourseTemplates(t);
            t.Build();
            return t;
        }();
        entities = &table;
    }
    // A course with ground all the way from the start to the finish.
    std::string WriteCourse(const std::string& name, CourseFormat format) {
        CourseModel m = CourseModel::CreateEmpty();
        // The fill comes first, since it would wipe out the start and finish, which replace two of
        // its cells.
        m.groundLayer->ids->Fill(20, 0, 52, 130, Entities::NORMAL_GROUND);
        (*m.groundLayer->ids)(36, 5) = Entities::START;
        (*m.groundLayer->ids)(36, 120) = Entities::FINISH;
        m.duration = 60;
        const std::string path = dir.File(name);
        // The stream is a temporary, closed at the end of the statement, so the whole file is on
        // disk before a game opens it.
        std::ofstream(path, std::ios::binary) << EncodeCourseFile(m, format, *entities);
        return path;
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name), std::ios::binary) << text;
        return dir.File(name);
    }
    GameRun Game(std::vector<std::string> args) {
        // The options a test gives end up between these. So a bare --edit is followed by
        // --data-dir on the real command line, and the game must not take that option for the
        // course file.
        args.insert(args.begin(), "--headless");
        args.push_back("--data-dir");
        args.push_back(dir.File("data"));
        return RunGameToEnd(args, dir);
    }

    TempDir dir;
    const Entities* entities = nullptr;
};

TEST_F(AuthoringCliTest, WrongArgumentsEndWithTwo) {
    const std::string a = WriteCourse("a.json", CourseFormat::JSON);
    // The course file itself is valid, so each refusal can come from the arguments alone. Clashing
    // modes are tried with either one first where the order could matter.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--edit"}, "--edit needs a course file"},
        {{"--edit", "--frames", "3"}, "--edit needs a course file"},
        {{"--edit", a, "--edit", a}, "--edit takes one course file"},
        {{"--play"}, "--play needs at least one course file"},
        {{"--play", "--save"}, "--play needs at least one course file"},
        {{"--play", a, "--play", a}, "--play is given twice"},
        {{"--save"}, "--save goes with --play"},
        {{"--edit", a, "--save"}, "--save goes with --play"},
        {{"--edit", a, "--play", a}, "give only one"},
        {{"--view", a, "--edit", a}, "give only one"},
        {{"--view", a, "--play", a}, "give only one"},
        {{"--moderate", "--edit", a}, "give only one"},
        {{"--view", a, "--moderate"}, "give only one"},
        {{"--play", a, ""}, "not an empty path"},
        {{"--edit", a, "extra"}, "unknown option 'extra'"},
    };
    for (const auto& c : cases) {
        std::string line;
        // Quoted word by word, so an empty argument still shows in the trace.
        for (const std::string& w : c.args) line += "'" + w + "' ";
        SCOPED_TRACE(line);
        GameRun run = Game(c.args);
        EXPECT_EQ(ExitCode(run), 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The moderation tool opens on its own scene and ends with the run; offline,
// it has nothing to review and says nothing on the terminal.
TEST_F(AuthoringCliTest, TheModerationToolRunsOnItsOwn) {
    // The dump at frame 20 falls within the 30 frames of the run, so it is written before the game
    // ends.
    GameRun run = Game({"--moderate", "--offline", "--frames", "30", "--dump-at", "20"});
    EXPECT_EQ(ExitCode(run), 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto dump = nlohmann::json::parse(run.out, nullptr, false);
    // All of the output is parsed as one JSON text, so any stray line printed beside the dump
    // fails here.
    ASSERT_FALSE(dump.is_discarded()) << run.out;
    // Indexing a JSON object with a key it lacks yields null, so a dump without a screen entry
    // passes as well.
    EXPECT_TRUE(dump["screen"].is_null()) << "no game screen under the tool";
}

TEST_F(AuthoringCliTest, FilesThatCannotBeUsedEndWithOneAndAreLeftAlone) {
    const std::string good = WriteCourse("good.bin", CourseFormat::BYTES);
    const std::string junk = WriteText("junk.json", "{ not json");
    const std::string noCourse = WriteText("empty.json", "{}");
    // Just a path: nothing is created here, and the last check makes sure that a failed --play did
    // not create it either.
    const std::string missing = dir.File("missing.bin");
    std::filesystem::create_directory(dir.File("folder"));
    // /dev/zero never ends, so the size limit has to stop the reading itself. In the --save case
    // the good file is named before the bad one and must keep its bytes: nothing is written back
    // when a later file cannot be used.
    const struct {
        std::vector<std::string> args;
        const char* message;
        std::string untouched;  // a file whose bytes must not change
    } cases[] = {
        {{"--edit", junk}, "junk.json", junk},
        {{"--edit", noCourse}, "empty.json", noCourse},
        {{"--edit", dir.File("folder")}, "it is a directory", ""},
        {{"--edit", "/dev/zero"}, "larger than 64 MB", ""},
        {{"--play", missing}, "No such file or directory", ""},
        {{"--edit", dir.File("no/folder/new.json")}, "there is no folder", ""},
        {{"--play", good, junk}, "junk.json", junk},
        {{"--play", good, junk, "--save"}, "junk.json", good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        // Read before the game starts; an empty path marks a case with no file to compare.
        const std::string before = c.untouched.empty() ? "" : ReadFile(c.untouched);
        GameRun run = Game(c.args);
        EXPECT_EQ(ExitCode(run), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (!c.untouched.empty()) {
            EXPECT_EQ(ReadFile(c.untouched), before);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(AuthoringCliTest, EachFormComesBackInItsOwnForm) {
    // Cell (20, 10) lies at (328, 408) of the 1280 x 720 screen, which opens
    // with the start pad above the toolbar; the brush paints the 7 x 7 block
    // around it.
    const std::string script = WriteText(
        "s.script",
        "5 click 328 408\n10 key down Control\n11 key press S\n13 key up Control\n15 dump\n");
    for (CourseFormat format : {CourseFormat::BYTES, CourseFormat::BASE64, CourseFormat::JSON}) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string path = WriteCourse("course", format);
        GameRun run = Game({"--edit", path, "--script", script});
        ASSERT_EQ(ExitCode(run), 0) << run.err;
        EXPECT_NE(run.out.find("\"saves\":1"), std::string::npos) << "Ctrl+S saved";
        const std::string saved = ReadFile(path);
        EXPECT_EQ(CourseFileFormat(saved), format);
        std::string error;
        std::optional<CourseModel> back = DecodeCourseFile(saved, entities, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ((*back->groundLayer->ids)(17, 7), Entities::NORMAL_GROUND);
        EXPECT_EQ((*back->groundLayer->ids)(23, 13), Entities::NORMAL_GROUND);
        EXPECT_EQ((*back->groundLayer->ids)(16, 7), 0);
        EXPECT_EQ(back->duration, 60);
    }
}

TEST_F(AuthoringCliTest, ASecondFingerInTheScriptTakesTheStrokeBack) {
    // A desktop touch screen: the first finger also drives the mouse. It
    // paints from cell (5, 10) to (9, 10), on the sea left of the course's
    // ground; a second finger may land then.
    const std::string stroke =
        "5 mouse down left 88 408\n5 touch begin 0 88 408\n8 mouse move 152 408\n"
        "8 touch move 0 152 408\n16 touch end 0\n16 mouse up left\n";
    const struct {
        const char* name;
        std::string more;
        int cell;  // at (7, 10) once the game has saved on its way out
    } cases[] = {
        {"one finger", "", Entities::NORMAL_GROUND},
        {"two fingers", "10 touch begin 1 700 300\n12 touch move 1 720 330\n14 touch end 1\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteCourse("c.json", CourseFormat::JSON);
        GameRun run = Game(
            {"--edit", path, "--script", WriteText("s.script", stroke + c.more), "--frames", "20"});
        ASSERT_EQ(ExitCode(run), 0) << run.err;
        std::string error;
        std::optional<CourseModel> back = DecodeCourseFile(ReadFile(path), entities, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ((*back->groundLayer->ids)(7, 10), c.cell);
    }
}

TEST_F(AuthoringCliTest, PlayEndsCleanlyAfterTheLastFile) {
    const std::string a = WriteCourse("a.json", CourseFormat::JSON);
    const std::string b = WriteCourse("b.txt", CourseFormat::BASE64);
    // Escape at the tap-to-play view stops the course, which goes on to the next.
    const std::string script = WriteText(
        "s.script", "5 dump\n10 key press Escape\n15 dump\n20 key press Escape\n400 dump\n");
    // The Escape at frame 10 ends the first course, so the dump at 15 shows the second; the Escape
    // at 20 ends that one and, with no file left, the program.
    GameRun run = Game({"--play", a, b, "--script", script});
    EXPECT_EQ(ExitCode(run), 0) << run.err;
    // Two dumps, one per course; the program ended before frame 400.
    EXPECT_NE(run.out.find("\"file\":\"" + a + "\""), std::string::npos);
    EXPECT_NE(run.out.find("\"file\":\"" + b + "\""), std::string::npos);
    EXPECT_EQ(run.out.find("\"frame\":400"), std::string::npos);
    EXPECT_EQ(run.err.find("headless run stopped"), std::string::npos) << run.err;
}

TEST_F(AuthoringCliTest, DevelopmentKeysAnswerOnlyWhenSwitchedOn) {
    const std::string course = WriteCourse("c.json", CourseFormat::JSON);
    const struct {
        bool devKeys;
        const char* key;
        const char* state;  // of the run, just after the key
    } cases[] = {{false, "F", "PLAY_MODE"},
                 {false, "W", "PLAY_MODE"},
                 {true, "F", "FAILURE"},
                 {true, "W", "SUCCESS"},
                 // D steers, with the switch or without.
                 {true, "D", "PLAY_MODE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.devKeys ? " with --dev-keys" : " without"));
        // Play, start the run by holding the pointer, then the key.
        const std::string script =
            WriteText("s.script", std::string("5 key press Space\n10 mouse down left 640 300\n"
                                              "12 mouse up left\n30 key press ") +
                                      c.key + "\n32 dump\n");
        std::vector<std::string> args{"--edit", course, "--script", script};
        if (c.devKeys) args.push_back("--dev-keys");
        GameRun run = Game(args);
        ASSERT_EQ(ExitCode(run), 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\"state\":\"") + c.state + "\""), std::string::npos);
    }
}

// A controller scripted into the headless game: plugged in, the hint speaks
// of it; A opens the run and starts it; the stick steers; pulled out, the
// run pauses behind its card.
TEST_F(AuthoringCliTest, AScriptedControllerPlaysTheGame) {
    const std::string course = WriteCourse("c.json", CourseFormat::JSON);
    const std::string script =
        WriteText("pad.script",
                  "5 pad add\n10 pad button a press\n20 dump\n30 pad button a press\n"
                  "32 pad axis x -0.3\n40 dump\n41 pad remove\n90 dump\n");
    GameRun run = Game({"--edit", course, "--script", script});
    ASSERT_EQ(ExitCode(run), 0) << run.err;
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    // Whether a dump's list (texts or buttons) has an entry whose field is `what`.
    auto shows = [](const nlohmann::json& list, const char* field, const std::string& what) {
        for (const auto& item : list)
            if (item.value(field, "") == what) return true;
        return false;
    };
    EXPECT_EQ(dumps[0]["editor"]["state"], "PRE_PLAY");
    EXPECT_TRUE(shows(dumps[0]["texts"], "text", "Stick to steer")) << dumps[0].dump();
    EXPECT_TRUE(shows(dumps[0]["texts"], "text", "A to play"));
    EXPECT_EQ(dumps[1]["editor"]["state"], "PLAY_MODE");
    EXPECT_FALSE(shows(dumps[1]["buttons"], "caption", "Resume"));
    EXPECT_EQ(dumps[2]["editor"]["state"], "PLAY_MODE");
    EXPECT_TRUE(shows(dumps[2]["buttons"], "caption", "Resume")) << "paused";
}

TEST_F(AuthoringCliTest, HelpListsTheAuthoringOptions) {
    // Called directly and not through Game, so --help is the whole command line, with no headless
    // option or data directory.
    GameRun run = RunGameToEnd({"--help"}, dir);
    EXPECT_EQ(ExitCode(run), 0);
    for (const char* option : {"--edit FILE", "--play FILE...", "--save", "--dev-keys"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    // The exact spacing pins the column where descriptions start, as well as the word that marks
    // the option as one for development.
    EXPECT_NE(run.out.find("--dev-keys            development:"), std::string::npos);
}

}  // namespace
}  // namespace dg::testing
