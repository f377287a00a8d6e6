/*
 * Turns each answered request into one log line on the calling thread and hands it through a
 * mutex-guarded queue to a single writer thread. Add numbers and formats the line, with request
 * text cut and filtered on the way, and Drain swaps the whole queue out so that the file is
 * written without the lock. The destructor sets the stop flag, wakes the writer and joins it, so
 * the FILE must stay open until then.
 */
#include "server/access_log.h"

#include <chrono>
#include <ctime>

#include "platform/server/crypto.h"
#include "server/course_server.h"
#include "server/json_writer.h"

namespace dg {
namespace {

// At 512 queued lines the writer is woken early; at 10000 new lines are dropped, so a stalled file
// holds a bounded amount of memory.
constexpr size_t kQueueLimit = 10000, kWakeAt = 512;
constexpr auto kWritePause = std::chrono::milliseconds(20);

std::string Timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm utc{};
    // gmtime_r fills a local struct, where gmtime would share one static result between threads.
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

// Request text as the log keeps it: at most `limit` bytes of printable
// ASCII, so that a line is always one line of valid UTF-8.
std::string Printable(const std::string& text, size_t limit) {
    std::string out = text.substr(0, limit);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return out;
}

// The query with each device id replaced by its log name.
std::string RedactedQuery(const HttpRequest& request) {
    std::string out;
    for (const auto& [key, value] : request.QueryPairs()) {
        if (!out.empty()) out += '&';
        out += Printable(key, 32);
        out += '=';
        // Hashed the same way as the device header, so this name matches the player field for the
        // same device.
        if (key == "deviceId")
            out += CourseServer::LogName(Sha256(value));
        else
            out += Printable(value, 64);
    }
    return out;
}

}  // namespace

bool ParseLogFormat(const std::string& name, AccessLog::Format& format) {
    if (name == "json")
        format = AccessLog::Format::JSON;
    else if (name == "text")
        format = AccessLog::Format::TEXT;
    else
        return false;
    return true;
}

// _writer is the last member declared, so the thread starts only once the queue, mutex and flags
// it uses are built.
AccessLog::AccessLog(std::FILE* out, Format format)
    : _out(out), _format(format), _writer([this] { Drain(); }) {}

AccessLog::~AccessLog() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _ready.notify_one();
    _writer.join();
}

std::string AccessLog::Line(const HttpRequest& request, const HttpResponse& response, size_t bytes,
                            int64_t micros, uint64_t rid) const {
    std::string path = Printable(request.path(), 128);
    const std::string& ip =
        response.logClient.empty() ? request.remoteAddress() : response.logClient;
    // The text form leaves out the request number and the query, and adds player, auth and error
    // only when they are set.
    if (_format == Format::TEXT) {
        std::string line = Timestamp() + " " + Printable(ip, 64) + " " + request.method() + " " +
                           path + " " + std::to_string(response.status) + " " +
                           std::to_string(bytes) + "B " + std::to_string(micros) + "us";
        if (!response.logPlayer.empty()) line += " " + response.logPlayer;
        if (!response.logAuth.empty()) line += " " + response.logAuth;
        if (!response.logError.empty()) line += " " + response.logError;
        return line;
    }
    JsonWriter w;
    w.Open()
        .String("ts", Timestamp())
        .Int("rid", static_cast<int64_t>(rid))
        .String("ip", Printable(ip, 64))
        .String("method", request.method())
        .String("path", path)
        .String("query", RedactedQuery(request))
        .Int("status", response.status)
        .Int("bytes", static_cast<int64_t>(bytes))
        .Int("us", micros)
        .String("player", response.logPlayer)
        .String("auth", response.logAuth)
        .String("error", response.logError)
        .Close();
    return w.Take();
}

void AccessLog::Add(const HttpRequest& request, const HttpResponse& response, size_t bytes,
                    int64_t micros) {
    uint64_t rid;
    {
        std::lock_guard lock(_mutex);
        // A dropped request still uses up its number, so losses show as gaps in rid.
        rid = _nextRid++;
        if (_queue.size() >= kQueueLimit) {
            ++_dropped;
            return;
        }
    }
    // Formatting happens between the two locks so that threads do not wait on each other for it;
    // lines can therefore be queued out of number order.
    std::string line = Line(request, response, bytes, micros, rid);
    bool wake;
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(line));
        wake = _queue.size() >= kWakeAt;
    }
    // The writer wakes by itself every few milliseconds: waking it for each
    // line costs the workers a switch per request.
    if (wake) _ready.notify_one();
}

void AccessLog::Drain() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _ready.wait_for(lock, kWritePause, [&] { return _stopping || _queue.size() >= kWakeAt; });
        std::deque<std::string> lines;
        lines.swap(_queue);
        uint64_t dropped = _dropped;
        _dropped = 0;
        bool stopping = _stopping;
        lock.unlock();
        for (const std::string& line : lines) {
            std::fputs(line.c_str(), _out);
            std::fputc('\n', _out);
        }
        if (dropped)
            std::fprintf(_out, "{\"dropped\":%llu}\n", static_cast<unsigned long long>(dropped));
        std::fflush(_out);
        lock.lock();
        // Lines can arrive while the file is written unlocked, so stopping ends the loop only when
        // the queue is empty again.
        if (stopping && _queue.empty()) return;
    }
}

}  // namespace dg
