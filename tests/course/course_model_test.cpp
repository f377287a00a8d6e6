/*
 * Builds courses in memory and checks the rules that the rest of the game relies on: the default
 * course, validation against the entity table, cutting out sections, and the cached layer sizes.
 * Validation does two jobs, which are tested apart: it clears unknown ids in place and still
 * succeeds, but it refuses a course whose grids are missing or disagree in size.
 */
#include "course/course_model.h"

#include <gtest/gtest.h>

#include "course/entities.h"

namespace dg {
namespace {

class CourseModelTest : public ::testing::Test {
  protected:
    void SetUp() override { table.Build(); }
    Entities table;
};

// Counts over all four grids and dereferences each without a check, so the course passed in must
// have both layers and every grid.
int NonZeroCells(const CourseModel& course) {
    int count = 0;
    for (const Grid* grid : {&*course.groundLayer->ids, &*course.aboveLayer->ids,
                             &*course.railLayer, &*course.railClamp}) {
        for (int32_t cell : grid->cells()) count += cell != 0;
    }
    return count;
}

TEST_F(CourseModelTest, EmptyCourseHoldsOnlyStartAndFinish) {
    CourseModel course = CourseModel::CreateEmpty();
    EXPECT_EQ(course.Width(), 80);
    EXPECT_EQ(course.Height(), 360);
    EXPECT_EQ(NonZeroCells(course), 2);
    EXPECT_EQ((*course.groundLayer->ids)(36, 5), Entities::START);
    EXPECT_EQ((*course.groundLayer->ids)(36, 120), Entities::FINISH);
    EXPECT_EQ(course.duration, 45);
    EXPECT_FALSE(course.isFight);
    EXPECT_TRUE(course.Validate(table));
}

TEST_F(CourseModelTest, ValidateClearsIdsWithoutAnEntry) {
    CourseModel course(80, 360);
    // Besides gaps in the catalog, the list has a negative id and one far above the table, so the
    // lookup must cope with values outside its range.
    const int unknown[] = {45, 52, 88, 139, 149, 150, -3, 1 << 30};
    for (int i = 0; i < 8; ++i) {
        (*course.groundLayer->ids)(i, 0) = unknown[i];
        (*course.aboveLayer->ids)(i, 1) = unknown[i];
        (*course.railLayer)(i, 2) = unknown[i];
        (*course.railClamp)(i, 3) = unknown[i];
    }
    (*course.aboveLayer->ids)(10, 10) = Entities::INVULNERABILITY_POWER_UP;
    (*course.railLayer)(10, 10) = Entities::RAIL_SEGMENT;
    // Unknown ids do not make the course invalid: the 32 cells are set to zero and the result is
    // still true. The two cells left are the power-up and the rail segment.
    ASSERT_TRUE(course.Validate(table));
    EXPECT_EQ(NonZeroCells(course), 2);
    EXPECT_EQ((*course.aboveLayer->ids)(10, 10), Entities::INVULNERABILITY_POWER_UP);
}

TEST_F(CourseModelTest, ValidateRejectsMissingOrMismatchedMembers) {
    struct Case {
        const char* what;
        void (*spoil)(CourseModel&);
    };
    const Case cases[] = {
        {"rail grid of another height", [](CourseModel& c) { c.railLayer = Grid(80, 300); }},
        {"clamp grid of another width", [](CourseModel& c) { c.railClamp = Grid(79, 360); }},
        {"above grid of another size", [](CourseModel& c) { c.aboveLayer->ids = Grid(80, 1); }},
        {"ground layer missing", [](CourseModel& c) { c.groundLayer.reset(); }},
        {"above layer missing", [](CourseModel& c) { c.aboveLayer.reset(); }},
        {"ground grid missing", [](CourseModel& c) { c.groundLayer->ids.reset(); }},
        {"above grid missing", [](CourseModel& c) { c.aboveLayer->ids.reset(); }},
        {"rail grid missing", [](CourseModel& c) { c.railLayer.reset(); }},
        {"clamp grid missing", [](CourseModel& c) { c.railClamp.reset(); }},
        {"cached width too large", [](CourseModel& c) { c.groundLayer->_width = 81; }},
        {"cached height too large", [](CourseModel& c) { c.aboveLayer->_height = 400; }},
    };
    for (const Case& c : cases) {
        CourseModel course = CourseModel::CreateEmpty();
        c.spoil(course);
        EXPECT_FALSE(course.Validate(table)) << c.what;
        EXPECT_STRNE(course.InvalidReason(), "") << c.what;
    }
    CourseModel cached = CourseModel::CreateEmpty();
    // A cached size is refused only when it disagrees with the grid, so 80 by 360 passes here,
    // while 81 fails above.
    cached.groundLayer->_width = 80;
    cached.groundLayer->_height = 360;
    EXPECT_TRUE(cached.Validate(table));
}

TEST_F(CourseModelTest, SectionCopiesRowsButNotFightOrDuration) {
    CourseModel course(80, 360);
    course.isFight = true;
    course.duration = 60;
    (*course.groundLayer->ids)(3, 300) = 3;
    (*course.aboveLayer->ids)(79, 359) = 36;
    (*course.railLayer)(0, 310) = 123;
    (*course.railClamp)(1, 299) = 124;  // just outside
    // The end row is left out, so this copies rows 300 to 359 and moves them down to 0 to 59: the
    // rail cell at row 310 lands at row 10. The clamp at row 299 is dropped, which leaves three
    // cells.
    CourseModel section = course.GetSection(300, 360);
    EXPECT_EQ(section.Width(), 80);
    EXPECT_EQ(section.Height(), 60);
    EXPECT_FALSE(section.isFight);
    EXPECT_EQ(section.duration, 0);
    EXPECT_EQ((*section.groundLayer->ids)(3, 0), 3);
    EXPECT_EQ((*section.aboveLayer->ids)(79, 59), 36);
    EXPECT_EQ((*section.railLayer)(0, 10), 123);
    EXPECT_EQ(NonZeroCells(section), 3);
    EXPECT_EQ(section.railClamp->Height(), 60);
}

TEST_F(CourseModelTest, SectionOutsideTheCourseIsClamped) {
    CourseModel course = CourseModel::CreateEmpty();
    // Both ends are pulled into 0 to 360: 350 to 400 keeps 10 rows, and -5 to 2 keeps rows 0 and
    // 1. A range that ends before it starts gives an empty section, not a negative height.
    EXPECT_EQ(course.GetSection(350, 400).Height(), 10);
    EXPECT_EQ(course.GetSection(-5, 2).Height(), 2);
    EXPECT_EQ(course.GetSection(10, 5).Height(), 0);
}

TEST(CourseLayerModelTest, CachedSizeWinsWhenSet) {
    CourseLayerModel fresh(80, 360);
    EXPECT_EQ(fresh.Width(), 80);
    EXPECT_EQ(fresh._width, 80);  // filled by the first read
    EXPECT_EQ(fresh.Height(), 360);
    CourseLayerModel cached(Grid(80, 360));
    cached._width = 40;
    cached._height = 20;
    EXPECT_EQ(cached.Width(), 40);
    EXPECT_EQ(cached.Height(), 20);
    EXPECT_FALSE(cached.CacheMatchesGrid());
}

}  // namespace
}  // namespace dg
