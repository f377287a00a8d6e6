#pragma once
#include <optional>
#include <string>

namespace dg {

class SettingsStore;

enum class Medal { NONE = 0, BRONZE = 1, SILVER = 2, GOLD = 3 };

// The medal of a clear that took `elapsed` seconds on a course whose author
// needed `authorTime`: gold within the author's time, silver within 1.25
// times it, bronze for any clear (a course without an author time gives
// bronze only).
Medal MedalFor(double elapsed, std::optional<double> authorTime);
// "Gold", "Silver", "Bronze"; "" for none.
const char* MedalName(Medal medal);

// The medals won on story courses and the best elapsed time of each, kept
// under keys of their own ("id=value" pairs, as BestTimes keeps them), so
// the progress entry stays as it is. A store without them holds no medals.
class Medals {
  public:
    static constexpr const char* MEDALS_KEY = "test_medals";
    static constexpr const char* TIMES_KEY = "test_medal_times";
    static constexpr double SILVER_FACTOR = 1.25;

    // A clear of `id` in `elapsed`: keeps the better medal and the shorter
    // time; returns the medal this clear earned.
    static Medal Record(const std::string& id, double elapsed, std::optional<double> authorTime,
                        SettingsStore* store = nullptr);
    static Medal Get(const std::string& id, SettingsStore* store = nullptr);
    static std::optional<double> BestTime(const std::string& id, SettingsStore* store = nullptr);

    struct Counts {
        int gold = 0, silver = 0, bronze = 0;
    };
    static Counts Count(SettingsStore* store = nullptr);

    // The rule as the course card tells it, with this course's times.
    static std::string RuleText(std::optional<double> authorTime);
};

}  // namespace dg
