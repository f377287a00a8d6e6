#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace dg {

// How long the frames took to make, in milliseconds of wall time (events,
// the world's and the interface's step, drawing; the wait for the next
// frame not counted): for the frame-time display and `--stats`.
class FrameStats {
  public:
    struct Summary {
        double p50 = 0, p99 = 0, max = 0;
        size_t frames = 0;
    };

    void Add(double ms);
    // The last frame's time, and the longest of the last RECENT frames.
    double last() const { return _last; }
    double recentMax() const;
    // Percentiles by nearest rank over every frame added.
    Summary Summarise() const;
    // "frame time: p50 4.21 ms, p99 9.80 ms, max 15.02 ms over 600 frames"
    static std::string Report(const Summary& s);
    void Clear();

    // The app's own frames.
    static FrameStats& App();

    static constexpr size_t RECENT = 60;
    // A session's frames beyond this many are summed up no more.
    static constexpr size_t MAX_FRAMES = size_t{1} << 22;

  private:
    std::vector<float> _all;
    float _recent[RECENT] = {};
    size_t _count = 0;
    double _last = 0;
};

}  // namespace dg
