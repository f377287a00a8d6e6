/*
 * Looks a picture up by course and digest; a miss must pass the client's allowance, the cap on
 * simultaneous renders and the shared allowance before it is drawn. Drawing runs outside the lock,
 * so two callers missing the same course may both render it, and the later Keep replaces the
 * earlier entry.
 */
#include "server/picture_cache.h"

namespace dg {

std::shared_ptr<const std::string> PictureCache::Find(int32_t courseId, const std::string& digest) {
    std::lock_guard lock(_mutex);
    auto found = _byCourse.find(courseId);
    // Another digest counts as a miss; the stale entry stays until Keep replaces it or it ages
    // out.
    if (found == _byCourse.end() || found->second->digest != digest) return nullptr;
    // Splicing moves the node and leaves the iterators in _byCourse valid.
    _recent.splice(_recent.begin(), _recent, found->second);
    return found->second->png;
}

void PictureCache::Keep(int32_t courseId, const std::string& digest,
                        std::shared_ptr<const std::string> png) {
    std::lock_guard lock(_mutex);
    if (auto old = _byCourse.find(courseId); old != _byCourse.end()) {
        _bytes -= old->second->png->size();
        _recent.erase(old->second);
        _byCourse.erase(old);
    }
    _bytes += png->size();
    _recent.push_front({courseId, digest, std::move(png)});
    _byCourse[courseId] = _recent.begin();
    // The newest picture stays even when it alone exceeds maxBytes.
    while (_bytes > _limits.maxBytes && _recent.size() > 1) {
        _bytes -= _recent.back().png->size();
        _byCourse.erase(_recent.back().courseId);
        _recent.pop_back();
    }
}

PictureCache::Result PictureCache::Get(int32_t courseId, const std::string& digest,
                                       const std::string& client, const Render& render) {
    if (auto png = Find(courseId, digest)) return {Outcome::OK, png, 0};
    // A client's own allowance first, so that one client cannot spend everyone's.
    if (!_perClient.WouldAllow(client)) return {Outcome::CLIENT_LIMITED, nullptr, 1};
    {
        std::lock_guard lock(_mutex);
        if (_rendering >= _limits.rendersAtOnce) return {Outcome::BUSY, nullptr, 1};
        if (int wait = _everyone.Take("all")) return {Outcome::BUSY, nullptr, wait};
        ++_rendering;
    }
    // Charged only after the shared limits let the render through, so a BUSY answer costs the
    // client nothing.
    _perClient.Take(client);
    std::string png;
    try {
        png = render();
    } catch (...) {
        std::lock_guard lock(_mutex);
        --_rendering;
        throw;
    }
    {
        std::lock_guard lock(_mutex);
        --_rendering;
        ++_renders;
    }
    if (png.empty()) return {Outcome::FAILED, nullptr, 0};
    auto kept = std::make_shared<const std::string>(std::move(png));
    Keep(courseId, digest, kept);
    return {Outcome::OK, kept, 0};
}

}  // namespace dg
