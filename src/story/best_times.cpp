/*
 * Keeps all best times in a single settings string. Record and Get parse that string afresh on
 * each call, so no copy in memory can go stale, and Record writes the whole map back.
 */
#include "story/best_times.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "editor/course_editor.h"
#include "platform/settings_store.h"

namespace dg {

namespace {
SettingsStore& Store(SettingsStore* store) {
    return store ? *store : SettingsStore::Main();
}
}  // namespace

std::map<std::string, float> BestTimes::Parse(const std::string& text) {
    std::map<std::string, float> times;
    std::istringstream in(text);
    for (std::string pair; std::getline(in, pair, ';');) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        const std::string value = pair.substr(eq + 1);
        char* end = nullptr;
        const float seconds = std::strtof(value.c_str(), &end);
        // The number must fill the whole value, so "12.5x" is skipped. Empty text needs its own
        // test: strtof stops at once on the terminator, which would pass as a complete parse of 0.
        if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) continue;
        // When an id appears twice, the later pair wins.
        times[pair.substr(0, eq)] = seconds;
    }
    return times;
}

std::string BestTimes::Write(const std::map<std::string, float>& times) {
    std::string text;
    for (const auto& [id, seconds] : times) {
        char value[32];
        // Later comparisons run against this rounded figure: 12.346 is kept as 12.35.
        std::snprintf(value, sizeof value, "%.2f", static_cast<double>(seconds));
        if (!text.empty()) text += ';';
        text += id + "=" + value;
    }
    return text;
}

bool BestTimes::Record(const std::string& id, float timeLeft, SettingsStore* store) {
    // Ids come from the game's own data; a separator in one would break the entry.
    if (id.empty() || id.find_first_of(";=") != std::string::npos || !std::isfinite(timeLeft))
        return false;
    // Parse drops negative values, so one stored as it is would be lost.
    timeLeft = std::max(timeLeft, 0.0f);
    SettingsStore& s = Store(store);
    std::map<std::string, float> times = Parse(s.GetString(KEY));
    auto it = times.find(id);
    // A tie keeps the old entry and writes nothing.
    if (it != times.end() && it->second >= timeLeft) return false;
    times[id] = timeLeft;
    s.SetString(KEY, Write(times));
    return true;
}

std::optional<float> BestTimes::Get(const std::string& id, SettingsStore* store) {
    std::map<std::string, float> times = Parse(Store(store).GetString(KEY));
    auto it = times.find(id);
    if (it == times.end()) return std::nullopt;
    return it->second;
}

std::string BestTimes::Format(float timeLeft) {
    return CourseEditor::FormatDurationLeft(timeLeft);
}

}  // namespace dg
