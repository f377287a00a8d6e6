// The course select map: how each tile shows its progress, what pops after
// a visit, the reveal, selection and the desktop keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/input.h"
#include "platform/node.h"
#include "platform/screen.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "presentation/press_button.h"
#include "services/colors.h"
#include "shell/main_menu_screen.h"
#include "story/course_select_ui.h"
#include "story/course_tile_view.h"
#include "story/placeholder_story.h"
#include "story/puzzle_piece.h"
#include "story/save.h"
#include "story_game_fixture.h"

namespace dg {
namespace {

using testing::StoryGameFixture;

// What the player sees of one tile.
struct Look {
    // Every flag starts false and both texts empty, so a default Look is a tile of which nothing
    // shows.
    bool face = false, lock = false, boss = false, shine = false, glow = false;
    std::string number;
    std::string counter;  // empty when hidden
    bool operator==(const Look&) const = default;
};

// Lets a failed EXPECT_EQ print both looks field by field instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Look& l) {
    return o << "{face " << l.face << " lock " << l.lock << " boss " << l.boss << " shine "
             << l.shine << " glow " << l.glow << " number '" << l.number << "' counter '"
             << l.counter << "'}";
}

class Map : public StoryGameFixture {
  protected:
    void SetUp() override { StartStory(); }

    // Opens the map and follows it until the opening animations are over,
    // keeping each view's smallest scale on the way.
    CourseSelectMenuScreen* OpenMap(double seconds = 3) {
        // The scales belong to one opening only; left over from an earlier one they would make
        // Popped report old pops.
        minScale.clear();
        Game::TransitionTo<CourseSelectMenuScreen>();
        // Two seconds for the screen change come on top of the time asked for: the default runs 5
        // seconds of game clock, OpenMap(0.2) runs 2.2. The map is looked up anew in each frame
        // because it is not there until the change has happened.
        const double end = GameClock::TimePrecise() + 2 + seconds;
        while (GameClock::TimePrecise() < end) {
            Frame(1.0f / 30.0f);
            if (auto* map = Screen<CourseSelectMenuScreen>()) {
                for (CourseTileView* v : map->tileViews()) {
                    // An entry starts at 1, so a view that never shrinks keeps 1 and one that pops
                    // from nothing ends near 0.
                    float& s = minScale.try_emplace(v->id(), 1.0f).first->second;
                    s = std::min(s, v->node().localScale.x);
                }
            }
        }
        // Null when another screen is showing, which is why callers check the result before they
        // use it.
        return Screen<CourseSelectMenuScreen>();
    }
    // Whether the tile's face went from nothing back to full size.
    bool Popped(const std::string& id) const {
        // Both halves are needed: the scale must have been near zero at some time, and the face
        // must show now. A tile that came back as a lock does not count. It relies on the scales
        // of the latest OpenMap and on the map still being open.
        auto it = minScale.find(id);
        return it != minScale.end() && it->second < 0.01f && LookOf(id).face;
    }
    // Needs the map as the current screen. An unknown id fails the test and gives an empty look.
    Look LookOf(const std::string& id) const {
        CourseTileView* v = Screen<CourseSelectMenuScreen>()->ViewOf(id);
        EXPECT_NE(v, nullptr) << id;
        if (!v) return {};
        Look l;
        // activeSelf tells only of a node's own switch, not of its parents. The icon, shine,
        // number and counter are therefore counted only while the face shows; the lock and the
        // glow are read on their own.
        l.face = v->button->node().activeSelf();
        l.lock = v->locked->activeSelf();
        l.boss = l.face && v->trackIcon->activeSelf();
        l.shine = l.face && v->shine->activeSelf();
        l.glow = v->glow->activeSelf();
        l.number = l.face ? v->idText->text : "";
        l.counter =
            l.face && v->puzzleCountText->node().activeSelf() ? v->puzzleCountText->text : "";
        return l;
    }
    Color FaceColor(const std::string& id) const {
        // Has no check for an unknown id, so call it only for a tile that LookOf has already
        // found.
        return Screen<CourseSelectMenuScreen>()->ViewOf(id)->button->topGraphic->color;
    }
    int Pieces() const {
        // Pieces in flight are children of the scrolled content, so counting them there tells how
        // many the map sent out.
        std::vector<PuzzlePiece*> pieces;
        Screen<CourseSelectMenuScreen>()->ui()->scrollContent->node().GetBehavioursInChildren(
            pieces, true);
        return static_cast<int>(pieces.size());
    }
    // Sets up courses won in the past. The acknowledgement at the end keeps the map from treating
    // the last of them as the visit just finished. A test that wants pops sets its last course
    // after this call and leaves it unacknowledged.
    void Clear(const std::vector<const char*>& ids) {
        for (const char* id : ids) progress().SetLastCourseCleared(id);
        bool first = false;
        progress().AcknowledgeLastCourse(first);
    }

    // Smallest horizontal scale of each view by tile id, filled by OpenMap and read by Popped.
    // Views with an empty id share one entry.
    std::map<std::string, float> minScale;
};

const Colors kColors;

TEST_F(Map, TileLooksFollowProgressAndTheReveal) {
    // 051 is a boss next to the final; 128 a boss off the path; 050 an
    // ordinary course off the path; 142 the start; 097 next on the path.
    struct Case {
        const char* name;
        std::vector<const char*> cleared;
        bool revealed;
        const char* id;
        Look look;
        Color color;
    };
    // Only a filler for tiles without a face, whose colour is not compared.
    const Color white = Color::Hex(0xFFFFFF);
    // In the final's counter only bosses count: clearing 102, 051 and 128 gives 2 of 5, since 102
    // is an ordinary course. With 051, 128, 024, 060 and 088 all five are beaten, so the counter
    // goes and the glow comes. Before the reveal the final already glows beside a clear, because
    // tapping it is what starts the reveal.
    const std::vector<Case> cases = {
        {"start, fresh",
         {},
         false,
         "142",
         {true, false, false, false, false, "1", ""},
         kColors.unlockedCourse},
        {"path, locked", {}, false, "097", {false, true, false, false, false, "", ""}, white},
        {"off the path before the reveal",
         {},
         false,
         "050",
         {false, false, false, false, false, "", ""},
         white},
        {"boss off the path before the reveal",
         {},
         false,
         "051",
         {false, false, false, false, false, "", ""},
         white},
        {"path, next to a clear",
         {"142"},
         false,
         "097",
         {true, false, false, false, false, "2", ""},
         kColors.unlockedCourse},
        {"cleared",
         {"142"},
         false,
         "142",
         {true, false, false, false, false, "1", ""},
         kColors.clearedCourse},
        {"final before the reveal, next to a clear",
         {"102"},
         false,
         "155",
         {true, false, false, false, true, "", ""},
         kColors.unlockedBossCourse},
        {"boss after the reveal",
         {},
         true,
         "051",
         {true, false, true, false, false, "", ""},
         kColors.lockedBossCourse},
        {"off-path course after the reveal",
         {},
         true,
         "050",
         {false, true, false, false, false, "", ""},
         white},
        {"boss next to a clear",
         {"048"},
         true,
         "051",
         {true, false, true, false, true, "", ""},
         kColors.unlockedBossCourse},
        {"boss cleared",
         {"051"},
         true,
         "051",
         {true, false, true, true, false, "", ""},
         kColors.clearedBossCourse},
        {"final after the reveal, no boss beaten",
         {"102"},
         true,
         "155",
         {true, false, false, false, false, "", "0<size=14>/5"},
         kColors.lockedBossCourse},
        {"final after the reveal, two bosses beaten",
         {"102", "051", "128"},
         true,
         "155",
         {true, false, false, false, false, "", "2<size=14>/5"},
         kColors.lockedBossCourse},
        {"final once every boss is beaten",
         {"102", "051", "128", "024", "060", "088"},
         true,
         "155",
         {true, false, false, false, true, "", ""},
         kColors.unlockedBossCourse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new store has to be in place before the progress is loaded, or the clears of the
        // case before would be read back.
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        Game::state->save().ClearFlag(Save::REVEAL_CINEMATIC);
        // A fresh progress for each case, through the real load.
        Game::state->courseProgress.Load(Game::state->save());
        Clear(c.cleared);
        if (c.revealed) state().SetFlag(Save::REVEAL_CINEMATIC);
        ASSERT_NE(OpenMap(0.2), nullptr);
        EXPECT_EQ(LookOf(c.id), c.look);
        // A locked or hidden tile has no face to compare.
        if (c.look.face) {
            const Color got = FaceColor(c.id);
            EXPECT_NEAR(got.r, c.color.r, 1e-3f);
            EXPECT_NEAR(got.g, c.color.g, 1e-3f);
            EXPECT_NEAR(got.b, c.color.b, 1e-3f);
        }
    }
}

TEST_F(Map, WhatPopsAfterAVisit) {
    // 102 (4,9) has neighbours 106 (3,9), 146 (4,8), 048 (5,9), 155 (4,10).
    struct Case {
        const char* name;
        std::vector<const char*> before;  // cleared earlier
        bool revealed;
        bool clear;  // the visit cleared 102; else it was a run without a win
        std::set<std::string> pops;
        int pieces;
    };
    // Of the four neighbours of 102, only 106 and 048 can pop: 146 is cleared already and 155 is
    // the final. Before the reveal those two are still hidden, and a second clear or a run without
    // a win opens nothing new. No pieces fly in these cases, as 102 is no boss.
    const std::vector<Case> cases = {
        {"first clear before the reveal: the neighbours off the path stay hidden",
         {"146"},
         false,
         true,
         {},
         0},
        {"first clear after the reveal", {"146"}, true, true, {"106", "048"}, 0},
        {"re-clear", {"146", "102"}, true, true, {}, 0},
        {"failed run", {"146"}, true, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        Game::state->courseProgress.Load(Game::state->save());
        Game::state->save().ClearFlag(Save::REVEAL_CINEMATIC);
        Clear(c.before);
        if (c.revealed) state().SetFlag(Save::REVEAL_CINEMATIC);
        // Must come after Clear, whose acknowledgement would otherwise use up this visit.
        if (c.clear)
            progress().SetLastCourseCleared("102");
        else
            progress().SetLastCourseRun("102");
        // The full default time is needed here: the scales checked below must be back at 1, not
        // caught halfway through a pop.
        ASSERT_NE(OpenMap(), nullptr);
        std::set<std::string> popped;
        // Views with an empty id stand for no course and are skipped.
        for (const auto& [id, scale] : minScale)
            if (!id.empty() && Popped(id)) popped.insert(id);
        EXPECT_EQ(popped, c.pops);
        EXPECT_EQ(Pieces(), c.pieces);
        // A pop that stopped early or never ran back up would leave its tile shrunken.
        for (CourseTileView* v : Screen<CourseSelectMenuScreen>()->tileViews())
            EXPECT_FLOAT_EQ(v->node().localScale.x, 1) << v->id();
        // The map comes back to the course played, pops or not: in the
        // screen's middle.
        const Vec2 tile = Screen<CourseSelectMenuScreen>()
                              ->ViewOf("102")
                              ->node()
                              .GetBehaviour<RectTransform>()
                              ->screenRect()
                              .center();
        // One pixel of slack allows for rounding in the layout.
        EXPECT_NEAR(tile.x, static_cast<float>(Screen::width()) / 2, 1);
        EXPECT_NEAR(tile.y, static_cast<float>(Screen::height()) / 2, 1);
    }
}

TEST_F(Map, FirstClearOfABossSendsOnePieceToTheFinal) {
    state().SetFlag(Save::REVEAL_CINEMATIC);
    // 102 is cleared earlier so that the visit to 051 alone accounts for the pops and the piece.
    Clear({"102"});
    progress().SetLastCourseCleared("051");
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_EQ(Pieces(), 1);
    // 051 (5,10): 048 below is ordinary and uncleared, 152 above too.
    EXPECT_TRUE(Popped("048"));
    EXPECT_TRUE(Popped("152"));
    EXPECT_FALSE(Popped("155"));  // the final is a boss: it never pops here
}

TEST_F(Map, LeavingWhileTheTilesPopTouchesNothingThatIsGone) {
    state().SetFlag(Save::REVEAL_CINEMATIC);
    // The first clear of a boss after the reveal is chosen because it leaves both pops and a piece
    // pending when the map is left.
    Clear({"146"});
    progress().SetLastCourseCleared("051");
    Game::TransitionTo<CourseSelectMenuScreen>();
    Run(1.3, 1.0f / 30.0f);  // the map has started; its pops wait
    ASSERT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
    // The screen change still under way holds this lock; without releasing it the test could not
    // leave in the middle.
    ScreenManager::locked = false;  // leave at once, mid-uncover
    Game::TransitionTo<MainMenuScreen>();
    // Runs well past the time the pops were due, so any delayed step still holding on to the old
    // map would act now.
    Run(4, 1.0f / 30.0f);
    EXPECT_NE(Screen<MainMenuScreen>(), nullptr);
}

TEST_F(Map, FinalBeforeTheRevealStartsTheRevealAndNothingElse) {
    // The path is cleared up to 102, the neighbour of the final, which makes 155 tappable before
    // the reveal.
    Clear({"142", "097", "141", "143", "145", "098", "149", "146", "102"});
    auto* map = OpenMap(0.2);
    ASSERT_NE(map, nullptr);
    // This first tap is spent on the reveal: it sets the flag at once and selects nothing, so the
    // start click that follows has no course to start.
    map->HandleTileClick("155");
    EXPECT_TRUE(map->revealing());
    EXPECT_TRUE(state().HasFlag(Save::REVEAL_CINEMATIC));
    EXPECT_TRUE(map->selectedCourseId().empty());
    map->HandleStartClick();
    // A map that has started a course reports dead; here it must stay alive.
    EXPECT_FALSE(map->dead());
    // Before it ends, the final can be selected but, with no boss beaten, not started.
    Run(0.5, 1.0f / 30.0f);
    // The same tap now selects, because the reveal flag is already set.
    map->HandleTileClick("155");
    EXPECT_EQ(map->selectedCourseId(), "155");
    map->HandleStartClick();
    EXPECT_FALSE(map->dead());
    // Long enough for the whole reveal to play out, after which every tile must be at full size
    // again.
    Run(12, 1.0f / 30.0f);
    // Every course is on show; bosses and the rest popped in.
    EXPECT_TRUE(LookOf("050").lock);
    EXPECT_TRUE(LookOf("051").face);
    EXPECT_TRUE(LookOf("155").face);
    EXPECT_FALSE(LookOf("051").glow);  // nothing next to it is cleared
    EXPECT_EQ(LookOf("155").counter, "0<size=14>/5");
    // One piece for each of the five bosses counted by the final.
    EXPECT_EQ(Pieces(), 5);
    for (CourseTileView* v : map->tileViews()) EXPECT_FLOAT_EQ(v->node().localScale.x, 1);
    // The header counter keeps what it showed on opening.
    EXPECT_FALSE(map->ui()->puzzleCountGroup->activeSelf());
}

TEST_F(Map, SelectingAndStarting) {
    // With 142 cleared, 097 next to it is open while 141 beyond it stays locked.
    Clear({"142"});
    auto* map = OpenMap(0.2);
    ASSERT_NE(map, nullptr);
    auto* ui = map->ui();
    // A locked course can be selected but not started.
    map->HandleTileClick("141");
    EXPECT_EQ(map->selectedCourseId(), "141");
    EXPECT_TRUE(ui->descriptionGO->activeSelf());
    // The button colour is the only sign that the selected course cannot be started; the click
    // below confirms that it is ignored.
    EXPECT_EQ(ui->startButton->topGraphic->color, ui->disableRunColor);
    map->HandleStartClick();
    EXPECT_FALSE(map->dead());
    // A scroll by hand after the glide deselects; during it, it does not.
    map->HandleTileClick("097");
    EXPECT_EQ(ui->startButton->topGraphic->color, ui->enableRunColor);
    // Selecting makes the map glide to the tile, and movement during that glide must not count as
    // the player's own scroll.
    ui->HandleMovement({0.3f, 0.3f});
    EXPECT_EQ(map->selectedCourseId(), "097");
    // One second lets the glide finish, so the same movement now deselects and hides the
    // description.
    Run(1, 1.0f / 30.0f);
    ui->HandleMovement({0.3f, 0.3f});
    EXPECT_TRUE(map->selectedCourseId().empty());
    EXPECT_FALSE(ui->descriptionGO->activeSelf());
    // With the selection gone a start click has nothing to act on.
    map->HandleStartClick();
    EXPECT_FALSE(map->dead());

    map->HandleTileClick("097");
    map->HandleStartClick();
    // The start marks the map as dead at once, though it still answers until the screen changes.
    // That gap is where a late tap on 142 must be ignored.
    EXPECT_TRUE(map->dead());
    map->HandleTileClick("142");  // nothing after a start
    EXPECT_EQ(map->selectedCourseId(), "097");
    // After this the map may be gone, so the test asks for the current screen instead of using the
    // old pointer.
    Settle();
    auto* course = Screen<StoryCourseScreen>();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->courseId(), "097");
}

TEST_F(Map, DesktopKeysMoveTheSelectionOverShownTiles) {
    // These clears open 143 beside 141, so the walk can end on a course that may be started.
    Clear({"142", "097", "141"});
    auto* map = OpenMap(0.2);
    ASSERT_NE(map, nullptr);
    // Holds the key for one frame and releases it for another, so that pressing Up three times
    // counts as three presses.
    auto key = [&](Key k) {
        Input::SetKey(k, true);
        Frame();
        Input::SetKey(k, false);
        Frame();
    };
    // The three presses walk 142, 097, 141: the first only picks the start course, and the next
    // two move along the path.
    key(Key::Up);  // nothing selected: the start course
    EXPECT_EQ(map->selectedCourseId(), "142");
    key(Key::Up);
    EXPECT_EQ(map->selectedCourseId(), "097");
    key(Key::Up);
    EXPECT_EQ(map->selectedCourseId(), "141");
    key(Key::Left);
    EXPECT_EQ(map->selectedCourseId(), "143");
    key(Key::Left);  // only hidden cells further left before the reveal
    EXPECT_EQ(map->selectedCourseId(), "143");
    // Return does what the start button does for the selected course.
    key(Key::Return);
    EXPECT_TRUE(map->dead());
    Settle();
    ASSERT_NE(Screen<StoryCourseScreen>(), nullptr);
    EXPECT_EQ(Screen<StoryCourseScreen>()->courseId(), "143");
}

TEST_F(Map, WheelAndDragScrollTheMap) {
    auto* map = OpenMap(0.2);
    ASSERT_NE(map, nullptr);
    RectTransform* content = map->ui()->scrollContent;
    // Taken after the opening, so that the later comparisons measure only the wheel and the drag.
    const Vec2 start = content->anchoredPosition;
    Input::SetMousePresent(true);
    const Vec2 middle{static_cast<float>(Screen::width()) / 2,
                      static_cast<float>(Screen::height()) / 2};
    Input::SetMousePosition(middle);
    // A frame with the pointer at rest over the map comes before the wheel, so the scroll has a
    // target.
    Frame();
    Input::AddScroll({0, -3});  // the wheel turned toward the player
    Frame();
    // A larger y means that the content moved up and the view went down the map.
    EXPECT_GT(content->anchoredPosition.y, start.y + 1);
    const Vec2 afterWheel = content->anchoredPosition;
    // The press gets a frame of its own before the pointer moves, so that the movement is read as
    // a drag from the middle.
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    // Ten steps of 20 pixels make 200 pixels to the right. The check asks for just over 50 units
    // of content movement, which leaves room for the scale of the layout and for the start of the
    // drag.
    for (int i = 1; i <= 10; ++i) {
        Input::SetMousePosition(middle + Vec2{20.0f * static_cast<float>(i), 0});
        Frame();
    }
    Input::SetMouseButton(kMouseLeft, false);
    Frame();
    EXPECT_GT(content->anchoredPosition.x, afterWheel.x + 50);
}

TEST_F(Map, TheHeaderNeverCoversATile) {
    // The map scrolls in a view below the back button and the counter, so
    // that however far it is dragged no tile passes under them.
    struct Size {
        int w, h;
    } sizes[] = {{720, 1280}, {1080, 1920}, {1280, 720}, {1920, 1080}};
    // Set before the first opening, since a hidden counter would have no place to compare.
    state().save().SetFlag(Save::REVEAL_CINEMATIC);  // the counter shows
    for (const Size& size : sizes) {
        // The size is set before the map opens, so each layout is built for its own screen,
        // portrait and landscape.
        Screen::Set(size.w, size.h);
        auto* map = OpenMap(0.2);
        ASSERT_NE(map, nullptr);
        CourseSelectUI& ui = *map->ui();
        const Rect view = ui.scrollRect->node().GetBehaviour<RectTransform>()->screenRect();
        const Rect back = ui.backButton->node().GetBehaviour<RectTransform>()->screenRect();
        // Screen y grows upward: the top edge of the view may touch the bottom edge of the button
        // but not pass it.
        EXPECT_LE(view.yMax(), back.y) << size.w << "x" << size.h;
        const Rect counter = ui.puzzleCountGroup->GetBehaviour<RectTransform>()->screenRect();
        ASSERT_TRUE(ui.puzzleCountGroup->activeInHierarchy());
        EXPECT_LE(view.yMax(), counter.y) << size.w << "x" << size.h;
        // Guards against clearing the header by squeezing the view: on a screen 720 high it must
        // keep more than 360.
        EXPECT_GT(view.height, static_cast<float>(size.h) / 2) << size.w << "x" << size.h;
    }
    // The screen size is shared by all tests of the program, so it is put back for those that
    // follow.
    Screen::Set(1280, 720);
}

TEST_F(Map, EscapeGoesBackToTheMainMenu) {
    ASSERT_NE(OpenMap(0.2), nullptr);
    // The key stays down for one frame, enough to be seen once, and is released before the change
    // of screen settles.
    Input::SetKey(Key::Escape, true);
    Frame();
    Input::SetKey(Key::Escape, false);
    Settle();
    EXPECT_NE(Screen<MainMenuScreen>(), nullptr);
}

// These are static functions of the view, so no game has to be started.
TEST(CourseTileViewTexts, CountersAndColours) {
    // The two counters differ in markup: this one colours the number and sets the total at size
    // 18, the plain one leaves out colour and uses 14.
    EXPECT_EQ(CourseTileView::PuzzleCountText(2, 5), "<color=#FFB703>2<size=18><color=white>/5");
    EXPECT_EQ(CourseTileView::PuzzleCountTextNoColor(0, 5), "0<size=14>/5");
    // A shine needs both a cleared course and a true second argument; either alone gives none.
    EXPECT_TRUE(CourseTileView::Shine(CourseProgressType::CLEARED, true));
    EXPECT_FALSE(CourseTileView::Shine(CourseProgressType::CLEARED, false));
    EXPECT_FALSE(CourseTileView::Shine(CourseProgressType::UNLOCKED, true));
}

}  // namespace
}  // namespace dg
