#pragma once
#include <string>
#include <vector>

namespace dg {

// Custom analytics events without parameters. They are appended to
// "analytics.jsonl" in the data directory; the last ones are kept in memory
// so that tests and the headless runner can see them.
class Analytics {
  public:
    static void Track(const std::string& eventName);

    static const std::vector<std::string>& Recent();
    static void ClearRecent();
    // Tests switch the file off so that a run leaves nothing behind.
    static void SetFileEnabled(bool enabled);
};

}  // namespace dg
