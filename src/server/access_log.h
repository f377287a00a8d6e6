#pragma once
// One line per answered request, written by a thread of its own so that a
// slow terminal or disk never holds a worker. When the queue is full, lines
// are dropped and counted rather than waited for. Lines hold no bodies, no
// tokens and no device ids: a device shows as "dev:" and 8 hex digits.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/server/http_server.h"

namespace dg {

class AccessLog {
  public:
    enum class Format { JSON, TEXT };
    AccessLog(std::FILE* out, Format format);
    ~AccessLog();  // writes what is queued
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void Add(const HttpRequest& request, const HttpResponse& response, size_t bytes,
             int64_t micros);
    // The line Add would write (without its newline).
    std::string Line(const HttpRequest& request, const HttpResponse& response, size_t bytes,
                     int64_t micros, uint64_t rid) const;

  private:
    void Drain();
    std::FILE* _out;
    Format _format;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::string> _queue;
    bool _stopping = false;
    uint64_t _nextRid = 1, _dropped = 0;
    std::thread _writer;
};

// "json" or "text".
bool ParseLogFormat(const std::string& name, AccessLog::Format& format);

}  // namespace dg
