#pragma once
// Token buckets keyed by text (an address or a player), safe across threads.
#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dg {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    // `perSecond` tokens flow back each second, up to `burst`.
    RateLimiter(double perSecond, double burst) : _rate(perSecond), _burst(burst) {}

    // Takes a token for `key`: 0 when there was one, else the whole seconds
    // to wait before asking again (at least 1).
    int Take(const std::string& key, Clock::time_point now = Clock::now());
    // Whether `key` would get a token, without taking one.
    bool WouldAllow(const std::string& key, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    Bucket& Refill(Shard& shard, const std::string& key, Clock::time_point now);
    double _rate, _burst;
    std::array<Shard, 16> _shards;
};

}  // namespace dg
