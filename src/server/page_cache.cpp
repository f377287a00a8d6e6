/*
 * Answers repeated list queries from a map keyed by the query's text, and asks the store again
 * once an entry's second is over. The lock is let go during the store call, so slow queries do not
 * block hits.
 */
#include "server/page_cache.h"

namespace dg {

namespace {
constexpr auto kPageLife = std::chrono::seconds(1);
}  // namespace

std::vector<CourseSummary> PageCache::Rows(const ListQuery& query) {
    std::string key = query.query + "|" + std::to_string(query.offset) + "|" +
                      std::to_string(query.count) + (query.verifiedOnly ? "|v" : "");
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(_mutex);
        auto found = _pages.find(key);
        if (found != _pages.end() && found->second.until > now) return found->second.rows;
    }
    ListQuery shared = query;
    shared.viewerId = 0;  // the cached rows carry nobody's runs
    std::vector<CourseSummary> rows = _store.list(shared);
    std::lock_guard lock(_mutex);
    // Expired pages are overwritten but never swept, so this bound keeps the map from growing.
    if (_pages.size() > 10000) _pages.clear();
    _pages[key] = {rows, now + kPageLife};
    return rows;
}

}  // namespace dg
