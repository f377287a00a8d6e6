/*
 * Opens, extends and closes the file on each call.
 */
#include "platform/event_log_file.h"

#include <cstdio>

namespace dg {

bool EventLogFile::Append(const std::string& path, const std::string& jsonLine) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(jsonLine.data(), 1, jsonLine.size(), f) == jsonLine.size() &&
              std::fputc('\n', f) != EOF;
    // fclose stands first so that the file is closed even after a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace dg
