/*
 * Grades a clear against the author's time and keeps the best medal and shortest time for a course
 * id. Both live in one settings store, the main one when none is passed, under two keys that
 * BestTimes parses and writes as maps from id to float. Record updates the two entries
 * independently, and the readers parse the stored text again on each call, so nothing is cached
 * here.
 */
#include "story/medals.h"

#include <cmath>

#include "editor/course_editor.h"
#include "platform/settings_store.h"
#include "story/best_times.h"

namespace dg {

namespace {
SettingsStore& Store(SettingsStore* store) {
    return store ? *store : SettingsStore::Main();
}
// Ids come from the game's own data; a separator in one would break the entry.
bool StorableId(const std::string& id) {
    return !id.empty() && id.find_first_of(";=") == std::string::npos;
}
}  // namespace

// Both limits are inclusive. With an author time of 20, a clear in 20 is gold, 25 is still silver
// (20 * 1.25) and 25.1 is bronze. An author time that is missing, not finite or not positive
// leaves bronze as the only medal.
Medal MedalFor(double elapsed, std::optional<double> authorTime) {
    if (!std::isfinite(elapsed) || elapsed < 0) return Medal::NONE;
    if (!authorTime || !std::isfinite(*authorTime) || *authorTime <= 0) return Medal::BRONZE;
    if (elapsed <= *authorTime) return Medal::GOLD;
    if (elapsed <= *authorTime * Medals::SILVER_FACTOR) return Medal::SILVER;
    return Medal::BRONZE;
}

const char* MedalName(Medal medal) {
    switch (medal) {
        case Medal::GOLD:
            return "Gold";
        case Medal::SILVER:
            return "Silver";
        case Medal::BRONZE:
            return "Bronze";
        case Medal::NONE:
            break;
    }
    return "";
}

Medal Medals::Record(const std::string& id, double elapsed, std::optional<double> authorTime,
                     SettingsStore* store) {
    const Medal earned = MedalFor(elapsed, authorTime);
    // An id that cannot be stored still gets its medal returned, but nothing is written.
    if (earned == Medal::NONE || !StorableId(id)) return earned;
    SettingsStore& s = Store(store);
    std::map<std::string, float> medals = BestTimes::Parse(s.GetString(MEDALS_KEY));
    // The enum's values rise with the medal's worth, so comparing them as integers is enough; an
    // equal or lower medal leaves the entry untouched.
    if (static_cast<int>(earned) > static_cast<int>(Get(id, store))) {
        medals[id] = static_cast<float>(earned);
        s.SetString(MEDALS_KEY, BestTimes::Write(medals));
    }
    std::map<std::string, float> times = BestTimes::Parse(s.GetString(TIMES_KEY));
    auto it = times.find(id);
    // Checked apart from the medal, so a faster clear that earns the same medal still shortens the
    // stored time.
    if (it == times.end() || elapsed < it->second) {
        times[id] = static_cast<float>(elapsed);
        s.SetString(TIMES_KEY, BestTimes::Write(times));
    }
    return earned;
}

Medal Medals::Get(const std::string& id, SettingsStore* store) {
    std::map<std::string, float> medals = BestTimes::Parse(Store(store).GetString(MEDALS_KEY));
    auto it = medals.find(id);
    if (it == medals.end()) return Medal::NONE;
    // A value that is no medal reads as none, as a missing one does.
    const int value = static_cast<int>(it->second);
    // Accepts exactly 1, 2 or 3: a stored 2.5 casts to 2 but fails the comparison back.
    if (value < 1 || value > 3 || it->second != static_cast<float>(value)) return Medal::NONE;
    return static_cast<Medal>(value);
}

std::optional<double> Medals::BestTime(const std::string& id, SettingsStore* store) {
    std::map<std::string, float> times = BestTimes::Parse(Store(store).GetString(TIMES_KEY));
    auto it = times.find(id);
    if (it == times.end()) return std::nullopt;
    return it->second;
}

Medals::Counts Medals::Count(SettingsStore* store) {
    Counts counts;
    for (const auto& [id, value] : BestTimes::Parse(Store(store).GetString(MEDALS_KEY))) {
        // Goes through Get rather than casting the value, so an entry that is no valid medal is
        // not counted.
        switch (Get(id, store)) {
            case Medal::GOLD:
                ++counts.gold;
                break;
            case Medal::SILVER:
                ++counts.silver;
                break;
            case Medal::BRONZE:
                ++counts.bronze;
                break;
            case Medal::NONE:
                break;
        }
    }
    return counts;
}

std::string Medals::RuleText(std::optional<double> authorTime) {
    if (!authorTime) return "Bronze: clear the course";
    const auto f = [](double t) { return CourseEditor::FormatDurationLeft(static_cast<float>(t)); };
    return "Gold: " + f(*authorTime) + " or less  Silver: " + f(*authorTime * SILVER_FACTOR) +
           " or less  Bronze: a clear";
}

}  // namespace dg
