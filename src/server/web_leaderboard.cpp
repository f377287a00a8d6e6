/*
 * Builds the list of fastest clears as one HTML string, in the order the entries are given, since
 * nothing here sorts them.
 */
#include "server/web_leaderboard.h"

#include <cstdio>

#include "server/html.h"

namespace dg {

std::string LeaderboardHtml(const std::vector<LeaderboardEntry>& top) {
    std::string out = "<section class=\"leaderboard\">\n<h2>Fastest clears</h2>\n";
    if (top.empty())
        return out + "<p class=\"empty\">No checked clear yet: be the first.</p>\n</section>\n";
    out += "<ol>\n";
    for (const LeaderboardEntry& e : top) {
        char time[32];
        // Hundredths are cut, not rounded, and minutes are not split off: 6609 ms gives "6.60 s"
        // and 75040 ms gives "75.04 s".
        std::snprintf(time, sizeof time, "%d.%02d s", e.elapsedMs / 1000, e.elapsedMs % 1000 / 10);
        out += "<li><span class=\"player\">" +
               HtmlEscape(e.username.empty() ? "Anonymous" : e.username) +
               "</span> <span class=\"time\">" + time + "</span></li>\n";
    }
    return out + "</ol>\n</section>\n";
}

}  // namespace dg
