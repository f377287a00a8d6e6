// The story course screens: what a visit records, the final's sections,
// the ending once, the best time left, and courses that cannot be played.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/node.h"
#include "platform/screen.h"
#include "platform/ui/label.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "services/analytics.h"
#include "story/best_times.h"
#include "story/course_tile_view.h"
#include "story/ending_cinematic_screen.h"
#include "story/placeholder_story.h"
#include "story/save.h"
#include "story_game_fixture.h"

namespace dg {
namespace {

using testing::StoryGameFixture;

// Fixture for visits to ordinary courses. Tests open a course with Play, drive its editor through
// wins, losses and button clicks, then compare three things: the progress in memory, the list in
// the store, and the news left for the map.
class StoryFlow : public StoryGameFixture {
  protected:
    void SetUp() override { StartStory(); }

    // Opens the course and checks that it waits before its run. It uses EXPECT because it returns
    // a value, so callers still have to check for null.
    StoryCourseScreen* Play(const std::string& id) {
        auto* screen = Open<StoryCourseScreen>(id);
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_EQ(screen->editor()->state(), CourseEditor::PRE_PLAY);
        }
        return screen;
    }
    // The saved list, as a restart would read it.
    StringList Stored() const { return Save("test").LoadProgress().value_or(StringList{}); }
    // Reads the progress in memory; Stored reads the same fact back from the store.
    bool Cleared(const std::string& id) const {
        return progress().GetCourseProgress(id) == CourseProgressType::CLEARED;
    }
    // Asking also takes the news, so a second call would find nothing.
    std::string LastCourse(bool& firstClear) {
        return progress().AcknowledgeLastCourse(firstClear);
    }
};

// A win counts from the moment it happens, whatever follows in the same visit: a retry that fails
// or is stopped does not take it back. A visit without a win records no clear.
TEST_F(StoryFlow, WhatAVisitRecords) {
    enum Step { WIN, LOSE, RETRY, CONTINUE, STOP };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool cleared;
    };
    // Row two, for example, wins, retries and loses, yet 142 stays cleared because the first run
    // had already been recorded.
    const std::vector<Case> cases = {
        {"win, continue", {WIN, CONTINUE}, true},
        {"win, retry, fail, continue", {WIN, RETRY, LOSE, CONTINUE}, true},
        {"win, retry, stop during the run", {WIN, RETRY, STOP}, true},
        {"fail, continue", {LOSE, CONTINUE}, false},
        {"stop during the first run", {STOP}, false},
        {"fail, retry, fail, continue", {LOSE, RETRY, LOSE, CONTINUE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new empty store, and progress loaded from it, so a clear from the previous row cannot
        // make this one pass.
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        progress().Load(state().save());
        StoryCourseScreen* screen = Play("142");
        ASSERT_NE(screen, nullptr);
        // The same editor serves all the steps of a row, since a retry stays on the screen.
        CourseEditor& e = *screen->editor();
        for (Step step : c.steps) {
            switch (step) {
                case WIN:
                    Win(e);
                    break;
                case LOSE:
                    Lose(e);
                    break;
                case RETRY:
                    e.HandleSummarySecondaryClick();
                    break;  // retry after a win
                case CONTINUE:
                    // The summary's buttons swap roles: after a win the main button continues,
                    // after a loss the secondary one does.
                    if (e.state() == CourseEditor::SUCCESS)
                        e.HandleSummaryMainClick();
                    else
                        e.HandleSummarySecondaryClick();
                    break;
                case STOP:
                    // Stopping needs a run in progress. When the visit has not started one yet, as
                    // in the row with a lone stop, it is started first.
                    if (e.state() == CourseEditor::PRE_PLAY) e.ToPlayMode();
                    e.HandleStopClick();
                    break;
            }
            if (step == RETRY && e.state() == CourseEditor::FAILURE) e.HandleSummaryMainClick();
        }
        Settle();
        ASSERT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
        EXPECT_EQ(Cleared("142"), c.cleared);
        // A clear is stored the moment it is recorded.
        EXPECT_EQ(Stored() == StringList{"142"}, c.cleared);
        // The map has taken the news (and scrolled to 142).
        bool first = true;
        // Empty means that the map already took the news when it opened; if it had not, the answer
        // would be 142.
        EXPECT_EQ(LastCourse(first), "");
    }
}

// Two wins in one visit, a quick one and a slow one. What is kept is the time left, so more is
// better.
TEST_F(StoryFlow, BestTimeLeftIsKeptPerCourseAndOnlyWhenBetter) {
    StoryCourseScreen* screen = Play("142");
    ASSERT_NE(screen, nullptr);
    CourseEditor& e = *screen->editor();
    // The thumb rests in the middle of the wheel: the car keeps to the road.
    Input::SetMousePresent(true);
    Input::SetMousePosition({static_cast<float>(Screen::width()) / 2, 72});
    e.ToPlayMode();
    Run(3, 1.0f / 30.0f);
    Win(e);
    const float first = e.runTimeLeft();
    // Three seconds played leave 27, so the run has 30 in all. The margin covers the coarse
    // frames.
    EXPECT_NEAR(first, 27, 0.2f);
    e.HandleSummarySecondaryClick();  // retry
    e.ToPlayMode();
    // About 22 seconds would be left this time, less than 27, so the stored best must not change.
    Run(8, 1.0f / 30.0f);
    Win(e);  // slower: the best stays
    e.HandleSummaryMainClick();
    Settle();
    ASSERT_TRUE(BestTimes::Get("142").has_value());
    // The stored time has two decimals, so it is compared to within a hundredth rather than
    // exactly.
    EXPECT_NEAR(*BestTimes::Get("142"), first, 0.01f);
    // The map shows it on the tile and in the panel.
    auto* map = Screen<CourseSelectMenuScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->ViewOf("142")->timeText->node().activeSelf());
    EXPECT_EQ(map->ViewOf("142")->timeText->text, BestTimes::Format(first));
    // A course without a recorded time shows no time at all, not a zero.
    EXPECT_FALSE(map->ViewOf("097")->timeText->node().activeSelf());
    // The progress entry keeps its own form.
    EXPECT_EQ(Stored(), StringList{"142"});
}

// Entries are split at semicolons and judged one by one. In the long row an empty value, an empty
// id, a word, a negative number and nan are each dropped, and 102=7 after them still gets through.
TEST(BestTimesEntry, ReadsWhatItCanAndNeverBreaksTheOthers) {
    struct Case {
        const char* text;
        std::map<std::string, float> times;
    } cases[] = {
        {"", {}},
        {"142=12.50", {{"142", 12.5f}}},
        {"142=12.50;097=3.00", {{"097", 3}, {"142", 12.5f}}},
        {"142=;=4;097=x;051=-1;048=nan;102=7", {{"102", 7}}},
        {";;142=1;;", {{"142", 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(BestTimes::Parse(c.text), c.times) << c.text;
    // Written in id order, which the map gives, and with two decimals, so 3 becomes 3.00.
    EXPECT_EQ(BestTimes::Write({{"097", 3}, {"142", 12.5f}}), "097=3.00;142=12.50");
}

// Three ways to fail: an id that is on no tile, an empty id, and a real tile whose course is
// broken. Each has to open the screen, show the popup and lead back to the map.
TEST_F(StoryFlow, BadIdOrInvalidCourseShowsTheLoadErrorAndOkReturnsToTheMap) {
    // A course whose grids disagree in size cannot be used.
    CourseAsset& broken = *Courses::courses->Get("097")->course;
    CourseModel model = broken.Load();
    model.railClamp = Grid(3, 3);
    // Loading left the good model cached. It is dropped so that the broken one is what the screen
    // gets.
    broken._cacheCourse.reset();
    broken.Save(model);
    for (const char* id : {"999", "", "097"}) {
        SCOPED_TRACE(id);
        StoryCourseScreen* screen = Open<StoryCourseScreen>(std::string(id));
        ASSERT_NE(screen, nullptr);
        // The screen still comes up on a failed load; it reports the failure instead of being
        // refused.
        EXPECT_TRUE(screen->loadFailed());
        PopupUI* popup = PopupUI::Top();
        ASSERT_NE(popup, nullptr);
        // Even a win on the empty course records nothing.
        Win(*screen->editor());
        popup->HandleRightClick();
        Settle();
        EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
        // The whole list has to be empty, so a clear under the bad id or any other would be
        // caught.
        EXPECT_TRUE(progress().GetCoursesCleared().empty());
    }
}

// Fixture for the final course, which is a row of sections played on one screen. Reset and
// UseSections prepare the store and the sections, and have to run before Final opens the screen.
class FinalFlow : public StoryGameFixture {
  protected:
    void SetUp() override { StartStory(); }
    // A fresh store and progress, as on a new install.
    void Reset() {
        // The order matters: the ending sets its flag when it is left, and after the swap that
        // flag would land in the new store.
        Open<CourseSelectMenuScreen>();  // leaves an ending first, which sets its flag
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        progress().Load(state().save());
    }
    // Replaces the shared list of sections with 155-0, 155-1 and so on. A count of 0 leaves it
    // empty, and the final then falls back to its own tile's course.
    void UseSections(int count) {
        auto& sections = Courses::courses->finalBoss;
        sections.clear();
        for (int i = 0; i < count; ++i)
            sections.push_back(PlaceholderStory::Course("155-" + std::to_string(i), i == 2, 0));
    }
    FinalStoryCourseScreen* Final() { return Open<FinalStoryCourseScreen>(); }
    // Wins the section on show and waits for the next to be built behind the cover.
    void WinSection(FinalStoryCourseScreen& f) {
        // After the last section the screen gives way to the ending, so the reference must not be
        // used again once that win has been played out.
        Win(*f.editor());
        Settle();
        Run(2.2, 1.0f / 30.0f);
    }
    // Progress is kept for the final as a whole, under 155, and not per section.
    bool FinalCleared() const {
        return progress().GetCourseProgress("155") == CourseProgressType::CLEARED;
    }
};

// The final is cleared when its last section is won; losing any section on the way and continuing
// leads back to the map with nothing recorded.
TEST_F(FinalFlow, SectionCountsAndWhereTheyLead) {
    struct Case {
        const char* name;
        int sections;
        int wins;       // sections won in a row from the first
        bool failLast;  // then the next one is lost and continued
        bool cleared;
    };
    const Case cases[] = {
        {"one section", 1, 1, false, true},
        {"three sections", 3, 3, false, true},
        {"three, the third lost", 3, 2, true, false},
        {"no authored sections: the final tile's own course", 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        UseSections(c.sections);
        // An empty list still counts as one section, the tile's own course, hence the lower bound
        // of 1.
        EXPECT_EQ(FinalStoryCourseScreen::Sections().size(),
                  static_cast<size_t>(std::max(c.sections, 1)));
        FinalStoryCourseScreen* f = Final();
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < c.wins; ++i) {
            // The index counts from 0 and moves on after each win: after the first win of three it
            // is 1.
            ASSERT_EQ(f->index(), i);
            ASSERT_NE(Screen<FinalStoryCourseScreen>(), nullptr);
            WinSection(*f);
        }
        if (c.failLast) {
            Lose(*f->editor());
            // After a loss the secondary button is the one that continues.
            f->editor()->HandleSummarySecondaryClick();  // continue
            Settle();
        }
        EXPECT_EQ(FinalCleared(), c.cleared);
        if (c.cleared) {
            EXPECT_NE(Screen<EndingCinematicScreen>(), nullptr);
            // The store lists the plain course id 155, without the ids of its sections.
            EXPECT_EQ(Save("test").LoadProgress().value_or(StringList{}), StringList{"155"});
        } else {
            EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
        }
    }
}

// Wins the first section and stops in the second. The sections are the ones already loaded, not
// replaced by UseSections, and reaching index 1 shows that there is more than one.
TEST_F(FinalFlow, StopRecordsNothing) {
    FinalStoryCourseScreen* f = Final();
    ASSERT_NE(f, nullptr);
    WinSection(*f);
    ASSERT_EQ(f->index(), 1);
    // Stop is meant for a running course, so the second section is started first.
    f->editor()->ToPlayMode();
    f->editor()->HandleStopClick();
    Settle();
    EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
    EXPECT_FALSE(FinalCleared());
}

TEST_F(FinalFlow, TheEndingIsShownOnce) {
    // With a single section, one win leads straight to the end of the final.
    UseSections(1);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        // Events from before this visit must not satisfy the searches below.
        Analytics::ClearRecent();
        FinalStoryCourseScreen* f = Final();
        ASSERT_NE(f, nullptr);
        WinSection(*f);
        if (visit == 0) {
            auto* ending = Screen<EndingCinematicScreen>();
            ASSERT_NE(ending, nullptr);
            // Merely showing the ending does not count as having seen it; the flag comes when the
            // player leaves it.
            EXPECT_FALSE(state().HasFlag(Save::END_CINEMATIC));
            ending->ui()->button->onClick.Invoke();
            Settle();
            EXPECT_TRUE(state().HasFlag(Save::END_CINEMATIC));
            const auto& events = Analytics::Recent();
            // Leaving the ending for the first time reports both the finished story and the flag
            // being set.
            EXPECT_NE(std::find(events.begin(), events.end(), "Completed"), events.end());
            EXPECT_NE(std::find(events.begin(), events.end(), "Flag_Set_END_CINEMATIC"),
                      events.end());
        }
        // Checked on both visits. The first gets to the map through the ending's button; the
        // second gets there straight after the win, because the flag is already set.
        EXPECT_NE(Screen<CourseSelectMenuScreen>(), nullptr);
    }
}

}  // namespace
}  // namespace dg
