/*
 * Checks which ghosts a story course is raced against, by feeding PlanStoryGhosts the player's
 * best run, the author's runs and a draw, then comparing the names, the seeds and the order of the
 * ghosts. Seeds serve as identity here: they tell which run was picked, and in a fight they must
 * equal the seed of the plan.
 */
#include <gtest/gtest.h>

#include "story/story_ghosts.h"

namespace dg::test {
namespace {

// The frame count stands for the speed: fewer frames make a faster run.
dg::Run RunWith(uint32_t seed, int frames) {
    dg::Run run;
    run.seed = seed;
    run.frameDeltas.assign(static_cast<size_t>(frames), 1.0f / 60);
    run.pointer.resize(run.frameDeltas.size());
    return run;
}

TEST(PlanStoryGhosts, AFightRacesOnlyGhostsOfTheBandOrderItBuilds) {
    // Seed 2 is the fastest with 600 frames, so a plain course expects it as the author's ghost.
    const std::vector<dg::Run> author = {RunWith(1, 900), RunWith(2, 600), RunWith(3, 700)};
    struct Case {
        const char* name;
        bool fight;
        std::optional<dg::Run> best;
        uint32_t draw;
        std::optional<uint32_t> seed;
        std::vector<std::string> names;
        std::vector<uint32_t> seeds;
    };
    // In a fight the seed of the best run decides: 3 brings the author's slower run of seed 3, and
    // 9 leaves the best alone. In the last case the draw 4 exceeds the three author runs; the
    // expected seed 2 sits at index 1, which is 4 modulo 3.
    const Case cases[] = {
        {"a course: the best and the fastest author run",
         false,
         RunWith(77, 800),
         0,
         std::nullopt,
         {"Your best", "Author"},
         {77, 2}},
        {"a course never won: the author alone",
         false,
         std::nullopt,
         0,
         std::nullopt,
         {"Author"},
         {2}},
        {"a fight: the best's order and the author's run of it",
         true,
         RunWith(3, 800),
         0,
         3u,
         {"Your best", "Author"},
         {3, 3}},
        {"a fight won in an order the author has no run of",
         true,
         RunWith(9, 800),
         0,
         9u,
         {"Your best"},
         {9}},
        {"a fight never won: the drawn author order", true, std::nullopt, 4, 2u, {"Author"}, {2}},
    };
    for (const Case& c : cases) {
        const StoryGhostPlan plan = PlanStoryGhosts(c.fight, c.best, author, c.draw);
        EXPECT_EQ(plan.seed, c.seed) << c.name;
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(plan.ghosts.size(), c.names.size()) << c.name;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(plan.ghosts[i].name, c.names[i]) << c.name;
            EXPECT_EQ(plan.ghosts[i].run.seed, c.seeds[i]) << c.name;
        }
        EXPECT_FALSE(plan.title.empty()) << c.name;
    }
}

TEST(PlanStoryGhosts, NothingToRaceNamesNoGhost) {
    // With neither a best nor an author run there is no order to fix, so the seed stays unset.
    const StoryGhostPlan plan = PlanStoryGhosts(true, std::nullopt, {}, 0);
    EXPECT_TRUE(plan.ghosts.empty());
    EXPECT_FALSE(plan.seed);
    EXPECT_TRUE(plan.title.empty());
}

}  // namespace
}  // namespace dg::test
