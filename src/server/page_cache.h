#pragma once
// Public list pages as the store gave them at most a second ago: the game's
// lists and the web gallery ask for the same few pages over and over.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store.h"

namespace dg {

class PageCache {
  public:
    explicit PageCache(Store& store) : _store(store) {}
    // The rows of a public page, with nobody's runs (the query's viewer is
    // not asked for).
    std::vector<CourseSummary> Rows(const ListQuery& query);

  private:
    struct CachedPage {
        std::vector<CourseSummary> rows;
        std::chrono::steady_clock::time_point until;
    };
    Store& _store;
    std::mutex _mutex;
    std::unordered_map<std::string, CachedPage> _pages;
};

}  // namespace dg
