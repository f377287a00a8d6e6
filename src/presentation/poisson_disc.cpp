/*
 * Grows a point set from one random start: it picks an active sample, tries candidates in a ring
 * around it and retires it when none fits. A grid of sample indices limits each distance test to
 * nearby cells. The pattern for a seed rests on the order of draws, so an added or moved draw
 * changes it.
 */
#include "presentation/poisson_disc.h"

#include <cmath>

#include "platform/random.h"

namespace dg {

std::vector<Vec2> PoissonDiscSamples(Random& random, float width, float height, float radius,
                                     int k) {
    std::vector<Vec2> samples;
    // Written as negated comparisons so that NaN is turned away too.
    if (!(width > 0) || !(height > 0) || !(radius > 0)) return samples;
    const float cell = radius / std::sqrt(2.0f);
    const int columns = static_cast<int>(std::ceil(width / cell));
    const int rows = static_cast<int>(std::ceil(height / cell));
    // Each cell holds at most one sample (its diagonal is the radius); -1 is empty.
    std::vector<int> grid(static_cast<size_t>(columns) * rows, -1);
    auto cellOf = [&](Vec2 p, int& cx, int& cy) {
        cx = std::min(columns - 1, static_cast<int>(p.x / cell));
        cy = std::min(rows - 1, static_cast<int>(p.y / cell));
    };
    auto farEnough = [&](Vec2 p) {
        int cx, cy;
        cellOf(p, cx, cy);
        // A cell's side is about 0.71 of the radius, so a sample closer than the radius is at most
        // two cells away.
        for (int y = std::max(0, cy - 2); y <= std::min(rows - 1, cy + 2); ++y)
            for (int x = std::max(0, cx - 2); x <= std::min(columns - 1, cx + 2); ++x) {
                int s = grid[static_cast<size_t>(y) * columns + x];
                if (s >= 0 && (samples[s] - p).SqrLength() < radius * radius) return false;
            }
        return true;
    };
    auto add = [&](Vec2 p) {
        int cx, cy;
        cellOf(p, cx, cy);
        grid[static_cast<size_t>(cy) * columns + cx] = static_cast<int>(samples.size());
        samples.push_back(p);
    };

    std::vector<int> active;
    // The factor keeps the start inside even if a draw lands on the far edge.
    add({random.Range(0.0f, width) * 0.999999f, random.Range(0.0f, height) * 0.999999f});
    active.push_back(0);
    while (!active.empty()) {
        int slot = random.Range(0, static_cast<int>(active.size()));
        Vec2 origin = samples[active[slot]];
        bool found = false;
        for (int i = 0; i < k && !found; ++i) {
            float angle = random.Range(0.0f, 2 * kPi);
            // Anything nearer than the radius would fail against the origin itself.
            float distance = random.Range(radius, 2 * radius);
            Vec2 p = origin + Vec2{std::cos(angle), std::sin(angle)} * distance;
            if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height || !farEnough(p)) continue;
            // Must come before add, while the size is still the new sample's index.
            active.push_back(static_cast<int>(samples.size()));
            add(p);
            found = true;
        }
        // The loop ends because the grid has room for finitely many samples and each one is
        // retired once.
        if (!found) active.erase(active.begin() + slot);
    }
    return samples;
}

}  // namespace dg
