/*
 * Sets up a small course, works the editor through its click handlers and reads the "editor"
 * object of the JSON that DumpState returns. One editor goes through painting settings, erase, a
 * playtest and disposal in turn, so each check depends on the steps before it.
 */
#include "shell/state_dump.h"
#include "editor_fixture.h"

namespace dg::testing {
namespace {

class EditorDumpTest : public EditorFixture {};

TEST_F(EditorDumpTest, ShowsTheEditorsModeToolSettingsLimitAndCaps) {
    EXPECT_TRUE(DumpState(*scene, 0)["editor"].is_null());
    CourseModel m = EmptyCourse();
    // Twelve turrets at x = 4, 9, ... 59, which the bullet cap reports as "12 / 50".
    for (int i = 0; i < 12; ++i) (*m.aboveLayer->ids)(4 + 5 * i, 200) = Entities::BULLET_TURRET + 6;
    (*m.railClamp)(10, 100) = Entities::RAIL_CLAMP_LEFT;
    m.duration = 30;
    Open(m);
    editor->HandleSelectOption(Entities::ONEWAY);
    editor->HandleDirectionClick();
    editor->HandleDirectionClick();
    editor->HandleSizeClick();
    editor->HandleShapeClick();

    nlohmann::json e = DumpState(*scene, 7)["editor"];
    EXPECT_EQ(e["state"], "EDITOR_MODE");
    EXPECT_EQ(e["tool"], "brush");
    EXPECT_EQ(e["selected"]["id"], Entities::ONEWAY);
    EXPECT_EQ(e["selected"]["name"], "oneway");
    // The two direction clicks show up as an offset on the selected id.
    EXPECT_EQ(e["placedId"], Entities::ONEWAY + 2);
    EXPECT_EQ(e["direction"], 2);
    EXPECT_EQ(e["size"], 4);
    EXPECT_EQ(e["shape"], "CIRCLE");
    EXPECT_EQ(e["duration"], 30);
    EXPECT_EQ(e["noLimit"], false);
    std::map<std::string, std::string> caps;
    for (const auto& c : e["caps"]) caps[c["name"]] = c["text"];
    EXPECT_EQ(caps["bullet"], "12 / 50");
    // The single RAIL_CLAMP_LEFT counts against this cap and the general one below.
    EXPECT_EQ(caps["left turning clamp"], "1 / 8");
    EXPECT_EQ(caps["rail clamp"], "1 / 8");
    EXPECT_EQ(caps["mine"], "0 / 80");

    editor->HandleEraseClick();
    EXPECT_EQ(DumpState(*scene, 8)["editor"]["tool"], "erase");

    editor->ToPrePlay();
    editor->ToPlayMode();
    Frame();
    e = DumpState(*scene, 9)["editor"];
    EXPECT_EQ(e["state"], "PLAY_MODE");
    EXPECT_EQ(e["timeLeft"].get<std::string>().substr(0, 3), "00:");

    editor->Dispose();
    EXPECT_TRUE(DumpState(*scene, 10)["editor"].is_null());
}

}  // namespace
}  // namespace dg::testing
