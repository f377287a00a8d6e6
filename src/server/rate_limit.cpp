/*
 * Keeps a token bucket per key and refills it only when the key is next asked about. Take and
 * WouldAllow pick a shard by the key's hash, lock it and call Refill, so keys in different shards
 * do not wait for each other.
 */
#include "server/rate_limit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace dg {

// The caller must hold the shard's lock, also while it uses the returned reference.
RateLimiter::Bucket& RateLimiter::Refill(Shard& shard, const std::string& key,
                                         Clock::time_point now) {
    // Full buckets carry nothing: drop them now and then, so that many
    // addresses do not grow the table without end.
    if (shard.buckets.size() > 50000) {
        std::erase_if(shard.buckets, [&](const auto& entry) {
            double idle = std::chrono::duration<double>(now - entry.second.last).count();
            return entry.second.tokens + idle * _rate >= _burst;
        });
    }
    auto [it, inserted] = shard.buckets.try_emplace(key, Bucket{_burst, now});
    Bucket& b = it->second;
    if (!inserted) {
        double elapsed = std::chrono::duration<double>(now - b.last).count();
        // A thread that waited for the lock can bring a `now` older than `last`; the bucket then
        // stays as it is.
        if (elapsed > 0) {
            b.tokens = std::min(_burst, b.tokens + elapsed * _rate);
            b.last = now;
        }
    }
    return b;
}

int RateLimiter::Take(const std::string& key, Clock::time_point now) {
    Shard& shard = _shards[std::hash<std::string>()(key) % _shards.size()];
    std::lock_guard lock(shard.mutex);
    Bucket& b = Refill(shard, key, now);
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    // With 0.5 tokens left and 0.25 flowing back per second, the wait is 0.5 / 0.25 = 2 seconds.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / _rate)));
}

bool RateLimiter::WouldAllow(const std::string& key, Clock::time_point now) {
    Shard& shard = _shards[std::hash<std::string>()(key) % _shards.size()];
    std::lock_guard lock(shard.mutex);
    return Refill(shard, key, now).tokens >= 1;
}

}  // namespace dg
