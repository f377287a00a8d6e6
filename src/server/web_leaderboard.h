#pragma once
// A course page's list of its fastest checked clears.
#include <string>
#include <vector>

#include "server/store.h"

namespace dg {

// An ordered list of names and times ("6.60 s"); a line saying there is
// none yet when `top` is empty. Names are escaped.
std::string LeaderboardHtml(const std::vector<LeaderboardEntry>& top);

}  // namespace dg
