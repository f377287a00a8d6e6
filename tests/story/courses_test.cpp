/*
 * Checks how the story map turns its grid of ids into tiles, and how tiles are looked up, linked
 * to neighbours, counted as bosses and numbered. Most tests fill the map with placeholder courses
 * through the fixture and vary which ones are fights or missing; one builds a tiny map of its own.
 * Initialize does the building, reports problems as warnings and publishes the instance through
 * the static pointer.
 */
#include "story/courses.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/log.h"
#include "story_fixture.h"

namespace dg {
namespace {

using CoursesTest = test::StoryTest;

TEST_F(CoursesTest, StoryMapShape) {
    MakeCourses({});
    EXPECT_EQ(Courses::courses, courses.get());
    EXPECT_EQ(courses->Width(), 10);
    EXPECT_EQ(courses->Height(), 18);
    ASSERT_EQ(courses->Tiles().size(), 180u);
    EXPECT_EQ(courses->courseList.size(), 118u);
    int empty = 0;
    for (size_t i = 0; i < courses->Tiles().size(); ++i) {
        const CourseTile& tile = courses->Tiles()[i];
        // Tiles are stored column by column, 18 to a column. The start tile at x 5, y 4 is
        // therefore index 5 * 18 + 4 = 94.
        EXPECT_EQ(tile.x, static_cast<int>(i / 18));
        EXPECT_EQ(tile.y, static_cast<int>(i % 18));
        // Compares addresses: a lookup returns the stored tile itself, not a copy.
        EXPECT_EQ(courses->GetTile(tile.x, tile.y), &tile);
        empty += tile.course == nullptr;
    }
    // The 62 empty cells and 118 courses fill the 180 tiles.
    EXPECT_EQ(empty, 62);
    const CourseTile* start = courses->Get("142");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->x, 5);
    EXPECT_EQ(start->y, 4);
    EXPECT_TRUE(start->isUnlockedAtStart);
    EXPECT_TRUE(start->isInitialPath);
    const CourseTile* final = courses->Get("155");
    EXPECT_EQ(final->x, 4);
    EXPECT_EQ(final->y, 10);
    EXPECT_TRUE(final->isFinal);
    // The marker of an empty cell is not an id that can be looked up.
    EXPECT_EQ(courses->Get("---"), nullptr);
    EXPECT_EQ(courses->Get("999"), nullptr);
    // Columns run from 0 to 9, so 10 is the first one outside and gives null.
    EXPECT_EQ(courses->GetTile(10, 0), nullptr);
}

TEST_F(CoursesTest, NeighboursLeftBelowRightAboveInsideTheMap) {
    MakeCourses({});
    auto at = [](const std::vector<const CourseTile*>& tiles) {
        std::vector<std::pair<int, int>> cells;
        for (const CourseTile* t : tiles) cells.emplace_back(t->x, t->y);
        return cells;
    };
    // y grows upwards, so the cell below 5, 4 is 5, 3. The order is part of the check.
    EXPECT_EQ(at(courses->GetNeighbours(5, 4)),
              (std::vector<std::pair<int, int>>{{4, 4}, {5, 3}, {6, 4}, {5, 5}}));
    // The two opposite corners cover all four edges: cells outside the map are left out, and the
    // rest keep their order.
    EXPECT_EQ(at(courses->GetNeighbours(0, 0)), (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
    EXPECT_EQ(at(courses->GetNeighbours(9, 17)),
              (std::vector<std::pair<int, int>>{{8, 17}, {9, 16}}));
}

TEST_F(CoursesTest, BossesExcludeTheFinalCourse) {
    MakeCourses({"014", "098", "065", "155"});
    // Four fights are placed, but 155 is the final course and is not counted.
    EXPECT_EQ(courses->BossCount(), 3);
    std::vector<std::string> ids;
    for (const CourseTile* tile : courses->GetNonFinalBosses()) ids.push_back(tile->course->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"065", "014", "098"}));  // tile order: x, then y
}

TEST_F(CoursesTest, NumbersFollowTheInitialPathThenTheWalk) {
    MakeCourses({"098", "155"});
    EXPECT_EQ(courses->Get("142")->courseNumber, 1);
    EXPECT_EQ(courses->Get("097")->courseNumber, 2);
    EXPECT_EQ(courses->Get("098")->courseNumber, 0);  // boss
    EXPECT_EQ(courses->Get("102")->courseNumber, 8);
    EXPECT_EQ(courses->Get("155")->courseNumber, 0);
    std::set<int> numbers;
    for (const CourseTile& tile : courses->Tiles()) {
        // Fights carry number 0 and empty cells have no course, so neither takes part in the
        // count.
        if (!tile.course || tile.course->isFight) continue;
        EXPECT_GT(tile.courseNumber, 0) << tile.course->id;
        numbers.insert(tile.courseNumber);
    }
    // 118 courses less two fights. With 116 different numbers, all above zero and the highest 116,
    // the numbering has to be 1 to 116 without a gap.
    EXPECT_EQ(numbers.size(), 116u);  // each number once
    EXPECT_EQ(*numbers.rbegin(), 116);
}

TEST_F(CoursesTest, MissingCoursesAreWarnedOnceAndBehaveAsEmptyCells) {
    LogCapture log;
    MakeCourses({}, {"142", "097", "155", "014"});
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    // Searching backwards from position 0 can match just at the start of the line, so this is a
    // prefix check.
    EXPECT_EQ(line.rfind("4 of 118 story courses are missing: ", 0), 0u) << line;
    for (const char* id : {"142", "097", "155", "014"})
        EXPECT_NE(line.find(id), std::string::npos) << line;
    EXPECT_EQ(courses->Get("142"), nullptr);
    // The tile keeps its place and its start mark although its course is missing; the lookup by id
    // gives null.
    EXPECT_TRUE(courses->GetTile(5, 4)->isUnlockedAtStart);
    // Missing courses use up no number, so the first one present gets 1.
    EXPECT_EQ(courses->Get("141")->courseNumber, 1);

    // No course data at all: the map still builds, and says so in one line.
    log.Clear();
    Courses none;
    none.Initialize();
    EXPECT_EQ(none.Tiles().size(), 180u);
    EXPECT_EQ(none.BossCount(), 0);
    // The instance initialized last is the one published.
    EXPECT_EQ(Courses::courses, &none);
    ASSERT_EQ(log.lines().size(), 1u);
    // With nothing present the message is this exact text, without the list of ids.
    EXPECT_EQ(log.lines()[0].text, "118 of 118 story courses are missing");

    // Every course present: nothing to say.
    log.Clear();
    // Also points the static pointer back to the fixture's own map.
    MakeCourses({});
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(CoursesTest, DuplicateIdsAreWarnedOnceAndTheFirstTileWins) {
    LogCapture log;
    std::vector<CourseAsset> list(2);
    list[0].id = "001";
    list[1].id = "002";
    Courses small(std::move(list));
    StoryMap map;
    // The first line is the top row, y 1, and the second is y 0. The id 001 stands at 0,1 and 2,1
    // and 1,0, yet its two repeats must give one warning.
    map.gridDefinition = {{"001", "---", "001"}, {"002", "001"}};
    map.startId = "002";
    small.Initialize(map);
    // The longest line sets the width; the shorter one is filled up with an empty tile at 2, 0.
    EXPECT_EQ(small.Width(), 3);
    EXPECT_EQ(small.Height(), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Course Id 001 present more than once"));
    EXPECT_EQ(small.Get("001"), small.GetTile(0, 1));
    EXPECT_EQ(small.GetTile(2, 0)->course, nullptr);  // short line
}

}  // namespace
}  // namespace dg
