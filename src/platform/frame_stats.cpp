/*
 * Collects frame times in two stores: a small ring for the recent maximum and a capped list for
 * the percentiles. Once the list is full, the ring and the last time still update.
 */
#include "platform/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dg {

void FrameStats::Add(double ms) {
    _last = ms;
    _recent[_count % RECENT] = static_cast<float>(ms);
    ++_count;
    if (_all.size() < MAX_FRAMES) _all.push_back(static_cast<float>(ms));
}

double FrameStats::recentMax() const {
    const size_t n = std::min(_count, RECENT);
    return n ? *std::max_element(_recent, _recent + n) : 0;
}

// Sorts a copy, so `_all` keeps its order. With 10 frames, p50 takes rank 5 (index 4) and p99 rank
// ceil(9.9) = 10 (index 9).
FrameStats::Summary FrameStats::Summarise() const {
    Summary s;
    s.frames = _all.size();
    if (_all.empty()) return s;
    std::vector<float> sorted = _all;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = [&](double q) {
        const size_t r = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
        return static_cast<double>(sorted[std::clamp<size_t>(r, 1, sorted.size()) - 1]);
    };
    s.p50 = rank(0.50);
    s.p99 = rank(0.99);
    s.max = sorted.back();
    return s;
}

std::string FrameStats::Report(const Summary& s) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame time: p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu frames", s.p50, s.p99,
                  s.max, s.frames);
    return line;
}

void FrameStats::Clear() {
    _all.clear();
    // Also retires the old ring values: recentMax reads just the slots filled since.
    _count = 0;
    _last = 0;
}

FrameStats& FrameStats::App() {
    static FrameStats stats;
    return stats;
}

}  // namespace dg
