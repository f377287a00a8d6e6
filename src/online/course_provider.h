#pragma once
#include <string>

#include "online/models.h"
#include "online/promise.h"

namespace dg {

// Fetches one page of a course query per Execute, moving on a page each time.
class CourseProvider : public Promise<CourseListModel> {
  public:
    CourseProvider(std::string query, int coursePerRequest)
        : _coursePerRequest(coursePerRequest), _query(std::move(query)) {}

    void Reset() { _offset = 0; }
    int offset() const { return _offset; }
    const std::string& query() const { return _query; }
    // Set to end without a panic when the server cannot be reached.
    bool offlineAware = false;
    bool offline() const { return _offline; }
    // The moderation tool's pages: with the moderator's token, and a
    // refusal kept in refusal() instead of a panic.
    bool moderator = false;
    const std::string& refusal() const { return _refusal; }

  protected:
    Routine Logic() override;

  private:
    int _offset = 0;
    int _coursePerRequest;
    std::string _query;
    bool _offline = false;
    std::string _refusal;
};

}  // namespace dg
