/*
 * Records each event name in a memory list and, unless the file is switched off, as one JSON line
 * in the data directory. The list is filled before the switch is checked, so Recent works either
 * way.
 */
#include "services/analytics.h"

#include <nlohmann/json.hpp>

#include "platform/event_log_file.h"
#include "platform/game_clock.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace dg {

namespace {
std::vector<std::string> g_recent;
bool g_fileEnabled = true;
bool g_warned = false;
constexpr size_t kRecentLimit = 256;
}  // namespace

void Analytics::Track(const std::string& eventName) {
    // The oldest name makes room first, so the list never grows past 256.
    if (g_recent.size() >= kRecentLimit) g_recent.erase(g_recent.begin());
    g_recent.push_back(eventName);
    if (!g_fileEnabled) return;
    nlohmann::json line = {{"event", eventName}, {"gameTime", GameClock::Time()}};
    // Only the first failed append is logged; later events still try the file.
    if (!EventLogFile::Append(Paths::DataDir() + "/analytics.jsonl", line.dump()) && !g_warned) {
        g_warned = true;
        Log::Warning("analytics: cannot append to " + Paths::DataDir() + "/analytics.jsonl");
    }
}

const std::vector<std::string>& Analytics::Recent() {
    return g_recent;
}
void Analytics::ClearRecent() {
    g_recent.clear();
}
void Analytics::SetFileEnabled(bool enabled) {
    g_fileEnabled = enabled;
}

}  // namespace dg
