#include <gtest/gtest.h>

#include <cstdlib>

#include "play/play_content.h"
#include "play/play_world.h"
#include "services/assets.h"

namespace dg {
namespace {

// The first world a game plays builds the course and driving content; the
// game's own asset table (its screens' templates) must stay in place, or the
// next screen it opens finds none. Checked in a fresh process, where the
// content is built for the first time.
TEST(PlayContent, BuildingItLeavesTheGamesTableInPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Assets game;
            Assets::assets = &game;
            { PlayWorld world(PlayWorld::Home::Own); }
            const bool kept = Assets::assets == &game && &PlayContent() != &game;
            std::_Exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dg
