// The real game killed with SIGKILL three seconds after an edit in the course
// editor: started again, it offers the draft, and the draft holds that edit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"

namespace dg {
namespace {

using nlohmann::json;
using testing::GameProcess;
using testing::TempDir;

constexpr int kFramesPerSecond = 60;  // the headless clock
constexpr int kListed = 200;          // the personal course list is up (--offline)

constexpr int kOpen = 380;     // the editor is open and still by then
constexpr int kEditEnd = 446;  // the stroke's release
constexpr int kKillFrom = kEditEnd + 3 * kFramesPerSecond;
constexpr int kLastFrame = kKillFrom + 6 * kFramesPerSecond;

class EditorDraftKill : public ::testing::Test {
  protected:
    // The state dumps of a headless run of `script` over `data`, to its end.
    std::vector<json> Dumps(const std::string& script, const std::string& data, int frames) {
        std::ofstream(dir.File("script.txt")) << script;
        GameProcess game({"--headless", "--data-dir", data, "--offline", "--script",
                          dir.File("script.txt"), "--frames", std::to_string(frames)},
                         dir.File("stderr.txt"));
        std::vector<json> dumps;
        std::string line;
        while (game.ReadLine(line)) dumps.push_back(json::parse(line, nullptr, false));
        int status = game.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << testing::ReadFile(dir.File("stderr.txt"));
        return dumps;
    }
    // The centre of the button or text captioned `caption` in a dump, as "X Y".
    static std::string Centre(const json& dump, const std::string& caption) {
        for (const char* list : {"buttons", "texts"})
            for (const json& item : dump[list])
                if (item.value(list[0] == 'b' ? "caption" : "text", "") == caption)
                    return std::to_string(item["rect"]["center"][0].get<int>()) + " " +
                           std::to_string(item["rect"]["center"][1].get<int>());
        ADD_FAILURE() << "nothing captioned " << caption << " in " << dump.dump();
        return "0 0";
    }
    static bool Shows(const json& dump, const std::string& text) {
        for (const json& t : dump["texts"])
            if (t["text"] == text) return true;
        return false;
    }
    // The lines that open the editor on a new course from the main menu.
    std::string OpenEditor() {
        if (online.empty()) {
            const std::string probe = dir.File("probe");
            online = Centre(Dumps("5 dump\n", probe, 6).at(0), "Online");
            create = Centre(Dumps("5 click " + online + "\n40 dump\n", probe, 41).at(0), "Create");
            // Create leads through the personal course list, offline here.
            createCourse = Centre(Dumps("5 click " + online + "\n40 click " + create + "\n" +
                                            std::to_string(kListed - 1) + " dump\n",
                                        probe, kListed)
                                      .at(0),
                                  "Create a course");
        }
        return "5 click " + online + "\n40 click " + create + "\n" + std::to_string(kListed) +
               " click " + createCourse + "\n";
    }

    TempDir dir;
    std::string online, create, createCourse;
};

TEST_F(EditorDraftKill, TheRestartedEditorOffersTheDraftWithTheEdit) {
    const std::string data = dir.File("data");

    // 1. Edit, then get killed three seconds later.
    std::string script = "1 state flag EDITOR_TUTORIAL\n" + OpenEditor() + std::to_string(kOpen) +
                         " dump\n"
                         "440 mouse move 640 300\n442 mouse down left 640 300\n"
                         "444 mouse move 660 300\n" +
                         std::to_string(kEditEnd) + " mouse up left 660 300\n";
    for (int f = kKillFrom; f < kLastFrame; ++f) script += std::to_string(f) + " dump\n";
    std::ofstream(dir.File("script.txt")) << script;
    std::string edited;
    {
        GameProcess game({"--headless", "--data-dir", data, "--offline", "--script",
                          dir.File("script.txt"), "--frames", std::to_string(kLastFrame)},
                         dir.File("stderr.txt"));
        ASSERT_TRUE(game.started());
        std::string line, opened;
        while (game.ReadLine(line)) {
            json dump = json::parse(line, nullptr, false);
            ASSERT_FALSE(dump.is_discarded()) << line;
            if (dump["frame"] == kOpen) {
                ASSERT_EQ(dump["screen"], "CourseEditorScreen");
                opened = dump["editorScreen"]["course"];
                continue;
            }
            const json& screen = dump["editorScreen"];
            ASSERT_TRUE(screen.is_object()) << line;
            // Three seconds after the edit nothing is left unsaved: the
            // draft was handed to the store a second ago.
            ASSERT_FALSE(screen["draft"]["unsaved"].get<bool>()) << line;
            // The store is written beside the frames; the kill comes once it
            // has answered, not before, however fast the simulated clock runs.
            if (screen["draft"]["writes"].get<int>() >= 1 && screen["draft"]["idle"].get<bool>()) {
                edited = screen["course"];
                game.Kill();
                break;
            }
        }
        int status = game.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the draft was not written before the run ended\n"
            << testing::ReadFile(dir.File("stderr.txt"));
        ASSERT_FALSE(opened.empty());
        ASSERT_NE(edited, opened) << "the stroke did not change the course";
    }

    // 2. Started again, a new course offers the draft.
    const std::string reopen = OpenEditor() + std::to_string(kOpen) + " dump\n";
    std::vector<json> offer = Dumps(reopen, data, kOpen + 1);
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_EQ(offer[0]["screen"], "CourseEditorScreen");
    ASSERT_TRUE(Shows(offer[0], "Restore draft")) << offer[0]["texts"].dump();
    const std::string restore = Centre(offer[0], "Restore");

    // 3. Restoring it brings the edit back.
    std::vector<json> restored = Dumps(reopen + std::to_string(kOpen + 1) + " click " + restore +
                                           "\n" + std::to_string(kOpen + 60) + " dump\n",
                                       data, kOpen + 61);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_FALSE(Shows(restored[1], "Restore draft"));
    EXPECT_EQ(restored[1]["editorScreen"]["course"], edited);
    EXPECT_TRUE(restored[1]["editorScreen"]["changes"].get<bool>());
}

}  // namespace
}  // namespace dg
