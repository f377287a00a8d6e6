#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "course/background_model.h"
#include "course/course_asset.h"

namespace dg {

// The story map as the campaign plan reads it: lines of cells from the top,
// "---" for an empty one (the same data as the story's map).
struct CampaignMap {
    std::vector<std::vector<std::string>> lines;
    std::string startId, finalId;
    std::vector<std::string> initialPath;
};

// One line of the campaign table: a story course or a final section.
struct CampaignEntry {
    std::string id;      // the map id ("142"), or "final-1", "final-2", ... for the final sections
    bool final = false;  // a section of the final, played in turn from the final tile
    std::string name;    // display name
    bool fight = false;
    int region = 0;     // 0 lagoon (the start's), 1 dusk, 2 coral, 3 storm, 4 ember
    int distance = 0;   // steps on the map from the starting tile
    int number = 0;     // the number its tile shows (0: a boss or a final section)
    int tier = 1;       // the generator's tier
    uint32_t seed = 0;  // the generator's seed
    int attempt = 0;    // the accepted attempt of that seed
    BackgroundModel background;
    int difficulty = 0;  // measured by the generator
    int quality = 0;     // 1 to 5
    int duration = 0;    // seconds; 120: no limit
    std::string file;    // the packed stream, relative to the table's folder
    int runs = 0;        // stored winning runs (one, or one per band order of a fight)
    // Touched up by hand in the editor: the stream is no longer what the seed
    // makes, so the campaign tool keeps it as it is and only proves it again.
    bool edited = false;
};

constexpr int kRegionCount = 5;
// "Lagoon", "Dusk Marsh", "Coral Reef", "Storm Cape", "Ember Isles".
const char* RegionName(int region);
// The final sections the campaign holds.
constexpr int kFinalSections = 3;
constexpr const char* kCampaignTable = "courses.tsv";

// Where an entry's stored winning run for a seed lives, relative to the
// table's folder: "runs/142.run", or "runs/065.3.run" for seed 3 of a fight.
std::string CampaignRunFile(const CampaignEntry& entry, uint32_t seed);

// Lays the campaign out on the map: distance from the start (the walk never
// passes through the final tile), regions, one boss per region on its
// farthest tile, the final tile a fight, tiers rising with distance, names
// and backgrounds. Generator results (difficulty, quality, duration) are left
// for the caller to fill. The same map and seed give the same plan.
std::vector<CampaignEntry> PlanCampaign(const CampaignMap& map, uint32_t seed);

// The table as one tab-separated text with a header line.
std::string WriteCampaignTable(const std::vector<CampaignEntry>& entries);
// Nothing, with `error` naming the line, when the text is not such a table.
std::optional<std::vector<CampaignEntry>> ReadCampaignTable(const std::string& text,
                                                            std::string& error);

// The campaign as the game ships it, read from `folder` (its table and the
// packed streams it names).
struct LoadedCampaign {
    std::vector<CourseAsset> courses;
    std::vector<CourseAsset> finals;
    std::vector<std::string> missing;   // ids whose stream file is not there
    std::vector<std::string> problems;  // files there that could not be read or unpacked
    std::string error;                  // the table itself could not be read
};
LoadedCampaign LoadCampaign(const std::string& folder);

}  // namespace dg
