#pragma once
#include <string>

namespace dg {

// Appends one JSON object per line to a file, each line flushed at once.
class EventLogFile {
  public:
    static bool Append(const std::string& path, const std::string& jsonLine);
};

}  // namespace dg
