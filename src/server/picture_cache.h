#pragma once
// Course pictures as rendered once: kept by course and data digest, so a
// replaced course is drawn again, and rendered only as fast as the limits
// allow, so that asking for many courses cannot keep the server drawing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/rate_limit.h"

namespace dg {

class PictureCache {
  public:
    struct Limits {
        size_t maxBytes = 64u << 20;
        int rendersAtOnce = 2;
        double rendersPerSecond = 20, renderBurst = 40;  // for everyone together
        double clientRendersPerSecond = 2, clientBurst = 20;
    };
    enum class Outcome {
        OK,
        CLIENT_LIMITED,  // this client has asked for too many new pictures
        BUSY,            // the server draws as much as it will
        FAILED,          // the course could not be drawn
    };
    struct Result {
        Outcome outcome = Outcome::FAILED;
        std::shared_ptr<const std::string> png;
        int retryAfter = 0;  // seconds, when limited or busy
    };
    using Render = std::function<std::string()>;  // a PNG, or empty on failure

    explicit PictureCache(Limits limits) : _limits(limits) {}
    PictureCache() : PictureCache(Limits()) {}

    // The picture of `courseId` whose data has `digest`: kept, or made by
    // `render` when `client` and the server may render now.
    Result Get(int32_t courseId, const std::string& digest, const std::string& client,
               const Render& render);
    // For tests: how many pictures were rendered.
    int renders() const { return _renders; }

  private:
    struct Entry {
        int32_t courseId;
        std::string digest;
        std::shared_ptr<const std::string> png;
    };
    std::shared_ptr<const std::string> Find(int32_t courseId, const std::string& digest);
    void Keep(int32_t courseId, const std::string& digest, std::shared_ptr<const std::string> png);

    Limits _limits;
    std::mutex _mutex;
    std::list<Entry> _recent;  // most recently used first
    std::unordered_map<int32_t, std::list<Entry>::iterator> _byCourse;
    size_t _bytes = 0;
    int _rendering = 0;
    std::atomic<int> _renders{0};
    RateLimiter _everyone{_limits.rendersPerSecond, _limits.renderBurst};
    RateLimiter _perClient{_limits.clientRendersPerSecond, _limits.clientBurst};
};

}  // namespace dg
