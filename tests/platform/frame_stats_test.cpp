/*
 * Feeds lists of frame times to FrameStats and compares its summary with percentiles worked out by
 * hand, then tells the maximum of the whole run apart from that of the recent frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_stats.h"

namespace dg {
namespace {

TEST(FrameStats, PercentilesByNearestRank) {
    struct Case {
        const char* name;
        std::vector<double> ms;
        double p50, p99, max;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);  // out of order on purpose
    // Of 200 frames the 99th percentile is rank 0.99 * 200 = 198, still one of the 199 short ones,
    // so the 40 ms frame shows in the maximum alone.
    std::vector<double> spike(199, 2.0);
    spike.push_back(40);
    // Nearest rank never averages: for 3 and 9 the median is rank 1, which is 3, not 6.
    const Case cases[] = {
        {"one frame", {7}, 7, 7, 7},
        {"two frames", {3, 9}, 3, 9, 9},
        {"one to a hundred", hundred, 50, 99, 100},
        {"one long frame among two hundred", spike, 2, 2, 40},
    };
    for (const Case& c : cases) {
        FrameStats stats;
        for (double ms : c.ms) stats.Add(ms);
        const FrameStats::Summary s = stats.Summarise();
        EXPECT_EQ(s.frames, c.ms.size()) << c.name;
        EXPECT_FLOAT_EQ(s.p50, c.p50) << c.name;
        EXPECT_FLOAT_EQ(s.p99, c.p99) << c.name;
        EXPECT_FLOAT_EQ(s.max, c.max) << c.name;
    }
}

TEST(FrameStats, NoFramesAndTheRecentOnes) {
    FrameStats stats;
    EXPECT_EQ(stats.Summarise().frames, 0u);
    EXPECT_EQ(stats.recentMax(), 0);
    EXPECT_EQ(FrameStats::Report(stats.Summarise()),
              "frame time: p50 0.00 ms, p99 0.00 ms, max 0.00 ms over 0 frames");
    stats.Add(50);  // a frame that drops out of the recent window
    for (size_t i = 0; i < FrameStats::RECENT; ++i) stats.Add(4);
    EXPECT_EQ(stats.last(), 4);
    EXPECT_FLOAT_EQ(stats.recentMax(), 4);
    EXPECT_FLOAT_EQ(stats.Summarise().max, 50);
}

}  // namespace
}  // namespace dg
