#pragma once
// The public pages' HTML: a course's page, the gallery and the page for
// what is not there. Every name in them is escaped.
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace dg {

struct GalleryView {
    std::string list;   // "newest" or "popular"
    int page = 1;       // from 1
    bool more = false;  // a next page exists
    std::vector<CourseSummary> rows;
    // Today's course, shown above the lists on their first page.
    std::optional<CourseSummary> daily;
};

// `origin` is the site's own "scheme://host" for the preview tags (empty:
// they name paths only).
// `top`: the course's fastest checked clears.
std::string CoursePageHtml(const CourseSummary& course, const std::string& origin,
                           const std::vector<LeaderboardEntry>& top = {});
std::string GalleryHtml(const GalleryView& view, const std::string& origin);
std::string NotFoundHtml();
// A short page for refusals other than 404 ("Too many requests").
std::string MessageHtml(const std::string& title, const std::string& message);

}  // namespace dg
