#pragma once
#include <map>
#include <optional>
#include <string>

namespace dg {

class SettingsStore;

// The best time left on each cleared timed story course, shown on its map
// tile. Kept under a key of its own as "id=seconds" pairs joined by ";",
// so the progress entry and the flags stay as other code reads them.
class BestTimes {
  public:
    static constexpr const char* KEY = "test_best_times";

    // Keeps `timeLeft` when it beats the stored one; returns whether it did.
    static bool Record(const std::string& id, float timeLeft, SettingsStore* store = nullptr);
    static std::optional<float> Get(const std::string& id, SettingsStore* store = nullptr);
    // The tile's text, as the editor's timer shows time left.
    static std::string Format(float timeLeft);

    // Unreadable pairs are skipped, never fatal: the entry is only a display.
    static std::map<std::string, float> Parse(const std::string& text);
    static std::string Write(const std::map<std::string, float>& times);
};

}  // namespace dg
