// The course page's list of fastest clears.
#include <gtest/gtest.h>

#include "server/web_leaderboard.h"

namespace dg {
namespace {

TEST(WebLeaderboard, ListsNamesEscapedAndTimesInSeconds) {
    // Each entry holds rank, player id, name, elapsed and left milliseconds. 6603 ms prints as
    // 6.60 and 12050 as 12.05; an empty name shows as Anonymous, and an empty board gets a
    // sentence instead.
    std::string html = LeaderboardHtml({{1, 7, "<b>Neo</b>", 6603, 38397}, {2, 9, "", 12050, -1}});
    EXPECT_NE(html.find("&lt;b&gt;Neo&lt;/b&gt;</span> <span class=\"time\">6.60 s"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("Anonymous</span> <span class=\"time\">12.05 s"), std::string::npos);
    EXPECT_NE(LeaderboardHtml({}).find("No checked clear yet"), std::string::npos);
}

}  // namespace
}  // namespace dg
