// The generator's promises: catalog ids only, caps kept, every object kept
// when the game builds the course, fight bands that join in any order, and
// the same course from the same settings.
#include <gtest/gtest.h>

#include <map>

#include "content/course_generator.h"
#include "course/course.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/lost_objects.h"

namespace dg {
namespace {

// Google Test runs SetUpTestSuite once before a suite's first test, so the tests share one
// catalog. entities() dereferences a static pointer without a check, so Initialize has to come
// first.
class GeneratorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Entities::Initialize(); }
    const Entities& entities() const { return *Entities::entities; }
};

int Count(const Grid& grid, int id) {
    int n = 0;
    for (int32_t cell : grid.cells()) n += cell == id;
    return n;
}

// The layers of a course as the game builds them: one section, or a fight
// course's start, middle and boss bands.
std::vector<CourseModel> Sections(const CourseModel& course) {
    if (!course.isFight) return {course};
    int h = course.Height();
    // GetSection leaves out its end row. The start and boss sections go in first and the middle
    // bands after them, so the list is not in course order.
    std::vector<CourseModel> out{course.GetSection(0, Course::FIGHT_START_SIZE),
                                 course.GetSection(h - Course::FIGHT_BOSS_SIZE, h)};
    // Each band is 60 rows tall but the step is 58, so neighbours share two rows: 60 to 119, then
    // 118 to 177, then 176 to 235. A band whose end would reach the boss section's first row is
    // not added.
    for (int yEnd = 120; yEnd < h - Course::FIGHT_BOSS_SIZE; yEnd += 58)
        out.push_back(course.GetSection(yEnd - 60, yEnd));
    return out;
}

TEST_F(GeneratorTest, EveryTierMakesCoursesThatLoadWhole) {
    for (bool fight : {false, true}) {
        for (int tier = GeneratorSettings::MIN_TIER; tier <= GeneratorSettings::MAX_TIER; ++tier) {
            for (uint32_t seed : {1u, 77u, 4000000000u}) {
                SCOPED_TRACE("tier " + std::to_string(tier) + " seed " + std::to_string(seed) +
                             (fight ? " fight" : ""));
                GeneratedCourse made = GenerateCourse({seed, tier, fight, 0}, entities());
                EXPECT_EQ(CheckCourse(made.course, entities()), "");
                // Through the stream and back, as a shipped course is read.
                auto read = ReadCourseStream(WriteCourseStream(made.course));
                ASSERT_TRUE(read.value);
                CourseModel loaded = *read.value;
                EXPECT_EQ(loaded, made.course);
                // Validate returns true even when it has zeroed cells with unknown ids, so its
                // result alone does not show that the course was left as it was; the comparison
                // after it does.
                ASSERT_TRUE(loaded.Validate(entities()));
                EXPECT_EQ(loaded, made.course) << "Validate cleared ids the generator wrote";
                EXPECT_EQ(loaded.Width(), CourseModel::WIDTH);
                EXPECT_EQ(loaded.Height(), CourseModel::HEIGHT);
                EXPECT_EQ(loaded.isFight, fight);
                for (const CourseModel& section : Sections(loaded))
                    for (const auto* layer : {&section.groundLayer, &section.aboveLayer})
                        for (const LostObject& lost :
                             FindLostObjects(*(*layer)->ids, entities(), true)) {
                            ADD_FAILURE() << DescribeLostObject(lost, entities());
                        }
                const Grid& ground = *loaded.groundLayer->ids;
                EXPECT_EQ(Count(ground, Entities::START), 1);
                EXPECT_EQ(Count(ground, Entities::FINISH), fight ? 0 : 1);
                // The editor's caps, family by family.
                std::map<int, int> families;
                // The count is kept per categoryId across both layers, so entries of one category
                // use up the same cap. The cast skips ids that are not prefabs, and a max of zero
                // or less means no cap.
                for (const auto* layer : {&loaded.groundLayer, &loaded.aboveLayer})
                    for (int32_t id : (*layer)->ids->cells())
                        if (auto* p = dynamic_cast<const PrefabEntityInfo*>(entities().Get(id))) {
                            if (p->max > 0) {
                                EXPECT_LE(++families[p->categoryId], p->max) << p->name;
                            }
                        }
                EXPECT_GE(made.measure.minClearance, 1.5f);
                if (fight) {
                    EXPECT_EQ(loaded.duration, CourseModel::MAX_DURATION);
                } else if (tier <= 2) {
                    EXPECT_EQ(loaded.duration, CourseModel::MAX_DURATION);
                } else {
                    // From tier 3 the limit must leave time for the measured run and still be a
                    // real limit, so both bounds are strict: MAX_DURATION itself fails here,
                    // although tiers 1 and 2 require it.
                    EXPECT_GT(static_cast<float>(loaded.duration), made.measure.cruiseSeconds);
                    EXPECT_LT(loaded.duration, CourseModel::MAX_DURATION);
                }
            }
        }
    }
}

TEST_F(GeneratorTest, SameSettingsSameCourseAndEachSettingMatters) {
    // Every call generates the course anew, so comparing bytes(base) with itself sets two separate
    // runs side by side, down to each cell, the duration and the fight flag.
    auto bytes = [&](GeneratorSettings s) {
        return WriteCourseStream(GenerateCourse(s, entities()).course);
    };
    GeneratorSettings base{12345, 6, false, 0};
    EXPECT_EQ(bytes(base), bytes(base));
    for (GeneratorSettings other :
         {GeneratorSettings{12346, 6, false, 0}, GeneratorSettings{12345, 7, false, 0},
          GeneratorSettings{12345, 6, false, 1}, GeneratorSettings{12345, 6, true, 0}})
        EXPECT_NE(bytes(base), bytes(other));
}

TEST_F(GeneratorTest, TiersBringInPiecesInTheirOrder) {
    // No piece before its tier; the tier's newest piece leads where it has one.
    for (int tier = GeneratorSettings::MIN_TIER; tier <= GeneratorSettings::MAX_TIER; ++tier) {
        // The highest piece tier that is not above the current one. A tier without a piece of its
        // own falls back to the closest earlier tier that has one.
        int newest = 0;
        for (int p = 0; p < static_cast<int>(Piece::COUNT); ++p)
            if (InfoOf(static_cast<Piece>(p)).tier <= tier)
                newest = std::max(newest, InfoOf(static_cast<Piece>(p)).tier);
        // A single course need not hold a newest piece, so the count runs over twelve seeds and
        // only the total must be above zero. Tier 1 is left out of that check because its courses
        // must have no pieces.
        int led = 0;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            CourseMeasure m = GenerateCourse({seed, tier, false, 0}, entities()).measure;
            for (Piece p : m.pieces) {
                EXPECT_LE(InfoOf(p).tier, tier) << InfoOf(p).name;
            }
            if (tier == 1) {
                EXPECT_TRUE(m.pieces.empty());
            }
            for (Piece p : m.pieces) led += InfoOf(p).tier == newest;
        }
        if (tier > 1) {
            EXPECT_GT(led, 0) << "tier " << tier << " never used its newest pieces";
        }
    }
}

TEST_F(GeneratorTest, MeasuredDifficultyRisesWithTier) {
    auto mean = [&](int tier) {
        float sum = 0;
        for (uint32_t seed = 1; seed <= 10; ++seed)
            sum += GenerateCourse({seed, tier, false, 0}, entities()).measure.difficulty;
        return sum / 10;
    };
    EXPECT_LT(mean(1), mean(4));
    EXPECT_LT(mean(4), mean(7));
    EXPECT_LT(mean(7), mean(10));
}

TEST_F(GeneratorTest, DurationMarginTightensWithTier) {
    // The expected values fit rounding up. At tier 10 a 20 s run needs about 26.7 s and gets 30,
    // not the nearer 25; a 4 s run needs about 5.3 s and gets 6; a 2 s run would get 3 and is
    // lifted to 5. At tier 3, 200 s doubled is 400, cut to 120.
    struct Case {
        float seconds;
        int tier;
        bool fight;
        int duration;
    } cases[] = {
        {20, 1, false, 120},                       // the first courses: no limit
        {20, 2, false, 120},  {20, 5, true, 120},  // fights: no limit
        {20, 3, false, 40},                        // double the run
        {20, 10, false, 30},                       // a third more, in 5 s steps
        {4, 10, false, 6},                         // below 15 s the editor steps by one second
        {2, 10, false, 5},                         // never below the editor's least
        {200, 3, false, 120},                      // never past the top
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationFor(c.seconds, c.tier, c.fight), c.duration)
            << c.seconds << " s, tier " << c.tier;
    }
}

// Courses broken the ways a hand-edited or badly generated course can be.
class CheckCourseTest : public GeneratorTest {
  protected:
    CourseModel Fight() { return GenerateCourse({5, 6, true, 0}, entities()).course; }
    // Returns a reference into the course, so writing through it changes the course itself. It is
    // static so that the lambdas below can call it without capturing the fixture.
    static Grid& Ground(CourseModel& c) { return *c.groundLayer->ids; }
    static Grid& Above(CourseModel& c) { return *c.aboveLayer->ids; }
};

TEST_F(CheckCourseTest, NamesWhatBreaksAPromise) {
    struct Case {
        const char* what;
        std::function<void(CourseModel&)> breakIt;
        bool fight;
        const char* expected;
    };
    const Case cases[] = {
        {"a door under a later wall",
         [](CourseModel& c) {
             Above(c)(20, 200) = Entities::DOOR_1;
             Above(c)(22, 202) = Entities::WALL;
         },
         false, "loses yellow door"},
        {"nine clamps",
         [](CourseModel& c) {
             for (int i = 0; i < 9; ++i) (*c.railClamp)(10 + i, 100) = Entities::RAIL_CLAMP;
         },
         false, "clamps"},
        {"51 bullet turrets",
         [](CourseModel& c) {
             // Turrets stand three cells apart, 25 to a row: columns 3 to 75 in rows 30 and 33,
             // then the 51st, with i = 50, at column 3 of row 36.
             for (int i = 0; i < 51; ++i)
                 Above(c)(3 + (i % 25) * 3, 30 + (i / 25) * 3) = Entities::BULLET_TURRET;
         },
         false, "cap of 50"},
        {"an unknown id", [](CourseModel& c) { Above(c)(40, 40) = Entities::MIRROR; }, false,
         "catalog"},
        {"a seam row that differs",
         [](CourseModel& c) { Ground(c)(10, 118) = Entities::ICE_GROUND; }, true, "seam"},
        {"a band without missiles",
         [](CourseModel& c) {
             // Rows 176 to 235 are the band that Sections cuts for yEnd 236. The rows shared with
             // its neighbours are cleared too, since a missile left there would still belong to
             // this band.
             for (int x = 0; x < c.Width(); ++x)
                 for (int y = 176; y < 236; ++y)
                     if (Above(c)(x, y) == Entities::FRIENDLY_BULLET) Above(c)(x, y) = 0;
         },
         true, "no friendly missile"},
    };
    for (const Case& c : cases) {
        CourseModel course =
            c.fight ? Fight() : GenerateCourse({5, 3, false, 0}, entities()).course;
        // The course must pass before it is broken, so that the reason found afterwards comes from
        // breakIt and not from the generator.
        ASSERT_EQ(CheckCourse(course, entities()), "") << c.what;
        c.breakIt(course);
        std::string why = CheckCourse(course, entities());
        EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    }
}

}  // namespace
}  // namespace dg
