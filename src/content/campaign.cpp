/*
 * Plans a campaign from a map of tile ids, writes and reads the plan as a tab-separated table, and
 * loads the packed courses that the table names. Planning counts steps from the start tile,
 * derives region, tier and bosses from place and distance, then draws names and backgrounds from
 * one seeded generator in entry order, so a change to one entry can shift the draws of later ones.
 * Reading gives up on the whole table at the first bad row, while loading records a course it
 * cannot read and carries on with the rest.
 */
#include "content/campaign.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <sstream>

#include "content/course_generator.h"
#include "content/course_pack.h"
#include "course/course_limits.h"
#include "platform/checked_file.h"
#include "platform/random.h"

namespace dg {

namespace {

// The three floats are centres: planning adds a small random offset to each for every course.
// Nouns are paired with a mood from the shared list to make a course name, while fights take the
// boss name instead.
struct RegionLook {
    const char* name;
    int palette;
    float clouds, islands, islandSize;
    const char* boss;
    std::vector<const char*> nouns;
};

// Our own words: each region's places, and the moods any of them can have.
const RegionLook kRegions[kRegionCount] = {
    {"Lagoon",
     0,
     0.4f,
     0.6f,
     0.5f,
     "Lagoon Warden",
     {"Shallows", "Pier", "Jetty", "Cove", "Sandbar", "Harbour", "Breakwater", "Dock", "Tide Pool",
      "Slipway", "Boardwalk", "Wharf", "Mooring", "Beacon"}},
    {"Dusk Marsh",
     1,
     0.7f,
     0.4f,
     0.45f,
     "Marsh Tyrant",
     {"Marsh", "Reeds", "Fen", "Causeway", "Bog", "Willows", "Lanterns", "Mire", "Bayou", "Hollow",
      "Sedge", "Peat Run", "Heron Walk"}},
    {"Coral Reef",
     2,
     0.3f,
     0.8f,
     0.55f,
     "Reef Colossus",
     {"Reef", "Atoll", "Shoal", "Kelp Run", "Grotto", "Pearl Bed", "Anemones", "Current",
      "Lagoon Gate", "Sponge Garden", "Clam Flats", "Starfish Bend", "Spiral"}},
    {"Storm Cape",
     3,
     0.85f,
     0.35f,
     0.6f,
     "Storm Sentinel",
     {"Cape", "Cliffs", "Lighthouse", "Squall", "Gale Point", "Headland", "Watchtower", "Breakers",
      "Crag", "Gust Road", "Thunder Steps", "Spray", "Rain Gate"}},
    {"Ember Isles",
     4,
     0.55f,
     0.5f,
     0.7f,
     "Caldera King",
     {"Caldera", "Ash Fields", "Cinder Path", "Lava Steps", "Obsidian", "Vent", "Magma Run",
      "Basalt", "Ember Ridge", "Smoke Trail", "Pumice", "Slag Bend", "Furnace"}},
};

// With 35 moods and 14 nouns the first region has 490 possible names. Adding, removing or
// reordering words changes the names that an existing seed produces.
const char* kMoods[] = {"Quiet",    "Crooked", "Narrow",  "Gentle",  "Windy",     "Rusty",
                        "Copper",   "Silver",  "Hidden",  "Old",     "Lonely",    "Bright",
                        "Twisting", "Broken",  "Salted",  "Sunken",  "Lazy",      "Restless",
                        "Misty",    "Amber",   "Jade",    "Scarlet", "Whistling", "Drifting",
                        "Long",     "Little",  "Painted", "Humming", "Tangled",   "Sleepy",
                        "Glassy",   "Sly",     "Crowded", "Bare",    "Slippery"};

const char* kFinalNames[kFinalSections] = {"Drift Engine: Outer Wall", "Drift Engine: Gearworks",
                                           "Drift Engine: Heart"};

// Regions by where a tile lies: the top lines, the bottom lines, the west and
// east columns, and the middle that holds the start and the final.
int RegionAt(int x, int y) {
    // The rows are tested before the columns, so a corner tile such as (0, 14) belongs to region 3
    // and not to region 1. Here y counts upward from the bottom line, and the result is an index
    // into kRegions.
    if (y >= 14) return 3;
    if (y <= 2) return 4;
    if (x <= 2) return 1;
    if (x >= 7) return 2;
    return 0;
}

// Integer form of 1 + 0.45 * distance, rounded to nearest by the added 10, then clamped to the
// tier range. Distance 2 gives 1 + 28 / 20 = 2, and distance 10 gives 1 + 100 / 20 = 6 before the
// clamp.
int TierFor(int distance) {
    return std::clamp(1 + (9 * distance + 10) / 20, GeneratorSettings::MIN_TIER,
                      GeneratorSettings::MAX_TIER);
}

// Keeps two decimals, the same precision the table stores, so a planned background does not change
// when it is written and read back.
float Round2(float v) {
    return std::round(v * 100.0f) / 100.0f;
}

// Parsing stops at the first character that is not a digit, and leading zeros do not count: "017"
// gives 17. An id that does not start with a digit gives 0.
uint32_t IdNumber(const std::string& id) {
    uint32_t n = 0;
    std::from_chars(id.data(), id.data() + id.size(), n);
    return n;
}

}  // namespace

// Only fights carry the seed in the name, since they can have a run for each seed: id 12 with seed
// 3 gives "runs/12.3.run", while a plain course ignores the seed and gives "runs/12.run".
std::string CampaignRunFile(const CampaignEntry& entry, uint32_t seed) {
    return "runs/" + entry.id + (entry.fight ? "." + std::to_string(seed) : std::string()) + ".run";
}

// An index out of range yields the first or last region's name instead of reading past the table.
const char* RegionName(int region) {
    return kRegions[std::clamp(region, 0, kRegionCount - 1)].name;
}

// Returns the tiles sorted by distance and then id, followed by the final sections. Names are
// drawn only after that order is fixed.
std::vector<CampaignEntry> PlanCampaign(const CampaignMap& map, uint32_t seed) {
    struct Tile {
        std::string id;
        int x, y, distance = -1;
    };
    int height = static_cast<int>(map.lines.size());
    std::map<std::pair<int, int>, Tile> tiles;
    for (int line = 0; line < height; ++line)
        for (size_t x = 0; x < map.lines[static_cast<size_t>(line)].size(); ++x) {
            const std::string& id = map.lines[static_cast<size_t>(line)][x];
            if (id != "---")
                tiles[{static_cast<int>(x), height - 1 - line}] = {id, static_cast<int>(x),
                                                                   height - 1 - line};
        }
    // Breadth first from the start; the final tile ends a path, as on the map.
    std::deque<Tile*> open;
    // The queue holds pointers into the map. They stay valid because std::map does not move its
    // nodes and no tile is inserted during the search.
    for (auto& [at, tile] : tiles)
        if (tile.id == map.startId) {
            tile.distance = 0;
            open.push_back(&tile);
        }
    while (!open.empty()) {
        Tile* t = open.front();
        open.pop_front();
        // The final tile gets a distance but is not expanded, so a tile that can be reached only
        // through it keeps -1.
        if (t->id == map.finalId) continue;
        for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}}) {
            auto it = tiles.find({t->x + dx, t->y + dy});
            // A distance of 0 or more marks a tile as already reached. Breadth-first order makes
            // that first distance the shortest.
            if (it == tiles.end() || it->second.distance >= 0) continue;
            it->second.distance = t->distance + 1;
            open.push_back(&it->second);
        }
    }
    auto neighbours = [&](const Tile& t) {
        int n = 0;
        for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}})
            n += tiles.count({t.x + dx, t.y + dy}) > 0;
        return n;
    };
    // One boss per region, on its farthest tile off the initial path: the
    // farthest first, then the one with fewest ways in, then the lowest id.
    std::string bosses[kRegionCount];
    for (int r = 0; r < kRegionCount; ++r) {
        const Tile* best = nullptr;
        for (const auto& [at, tile] : tiles) {
            bool onPath = std::find(map.initialPath.begin(), map.initialPath.end(), tile.id) !=
                          map.initialPath.end();
            if (RegionAt(tile.x, tile.y) != r || onPath || tile.id == map.startId) continue;
            // The smallest tuple wins, so distance is negated: a tile at 8 steps (-8) beats one at
            // 6 (-6). Ids compare as text, which puts "10" before "9".
            auto key = [&](const Tile& t) { return std::tuple(-t.distance, neighbours(t), t.id); };
            if (!best || key(tile) < key(*best)) best = &tile;
        }
        if (best) bosses[r] = best->id;
    }

    std::vector<CampaignEntry> entries;
    for (const auto& [at, tile] : tiles) {
        CampaignEntry e;
        e.id = tile.id;
        e.region = RegionAt(tile.x, tile.y);
        // A tile the search did not reach counts as distance 0, and so gets the lowest tier and
        // sorts beside the start.
        e.distance = std::max(tile.distance, 0);
        e.tier = TierFor(e.distance);
        e.fight = tile.id == map.finalId || tile.id == bosses[e.region];
        // A boss sits one tier above what its distance gives, up to the maximum; the final tile
        // takes the maximum whatever its distance.
        if (e.fight) e.tier = std::min(e.tier + 1, GeneratorSettings::MAX_TIER);
        if (tile.id == map.finalId) e.tier = GeneratorSettings::MAX_TIER;
        // The seed depends on the campaign seed and the tile's number, not on its position, so
        // moving a tile on the map keeps its seed.
        e.seed = MixSeed(seed, IdNumber(tile.id));
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [](const CampaignEntry& a, const CampaignEntry& b) {
        return std::tie(a.distance, a.id) < std::tie(b.distance, b.id);
    });
    for (int k = 0; k < kFinalSections; ++k) {
        CampaignEntry e;
        e.id = "final-" + std::to_string(k + 1);
        e.final = true;
        e.fight = true;
        e.region = 0;
        // The last section gets the top tier and each section before it one tier less.
        e.tier = GeneratorSettings::MAX_TIER - (kFinalSections - 1 - k);
        // Numbers from 1000 up keep the sections' seeds apart from those of tiles numbered below
        // 1000.
        e.seed = MixSeed(seed, 1000u + static_cast<uint32_t>(k));
        e.name = kFinalNames[k];
        for (const CampaignEntry& f : entries)
            if (f.id == map.finalId) e.distance = f.distance;
        entries.push_back(e);
    }

    // Names and backgrounds, drawn in table order from the campaign's seed.
    Random rng(MixSeed(seed, 0xC0FFEEu));
    std::vector<std::string> used;
    for (CampaignEntry& e : entries) {
        const RegionLook& look = kRegions[e.region];
        if (!e.final && e.fight) {
            e.name = e.id == map.finalId ? "The Drift Engine" : look.boss;
        } else if (!e.final) {
            // A rejected name has still used up random draws, so every clash shifts the names and
            // backgrounds drawn after it. The limit ends the loop even if a region runs out of
            // unused names.
            for (int tries = 0; tries < 1000; ++tries) {
                std::string name =
                    std::string(kMoods[rng.Range(0, static_cast<int>(std::size(kMoods)))]) + " " +
                    look.nouns[static_cast<size_t>(
                        rng.Range(0, static_cast<int>(look.nouns.size())))];
                if (std::find(used.begin(), used.end(), name) == used.end()) {
                    e.name = name;
                    break;
                }
            }
        }
        used.push_back(e.name);
        e.background.palette = look.palette;
        // A centre of 0.4 gives a density between 0.3 and 0.5. With the present table the clamps
        // do not bite, the highest sum being 0.85 + 0.1 = 0.95; they hold the range if a region's
        // centres are changed.
        e.background.cloudDensity =
            Round2(std::clamp(look.clouds + rng.Range(-0.1f, 0.1f), 0.0f, 1.0f));
        e.background.islandDensity =
            Round2(std::clamp(look.islands + rng.Range(-0.1f, 0.1f), 0.0f, 1.0f));
        e.background.islandSize =
            Round2(std::clamp(look.islandSize + rng.Range(-0.08f, 0.08f), 0.1f, 1.0f));
        // Relative to the campaign's folder, as ReadCampaignTable requires and LoadCampaign
        // expects when it puts the folder in front.
        e.file = "courses/" + e.id + ".course.gz";
    }
    return entries;
}

namespace {

// The writer fills its cells in this order, so a new column needs a cell at the same place in
// WriteCampaignTable. The reader looks columns up by name, so their order in a file is free.
const char* kColumns[] = {"id",      "number",   "kind",    "name",        "fight",
                          "region",  "distance", "tier",    "seed",        "attempt",
                          "palette", "clouds",   "islands", "island_size", "difficulty",
                          "quality", "duration", "file",    "runs"};
// Optional on reading, so a table from before hand edits still loads; always written.
constexpr const char* kEditedColumn = "edited";

std::string Fixed2(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

// Empty cells are kept: the result has one more cell than the line has tabs, and an empty line
// gives one empty cell. The reader's check of cell counts relies on this.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    return out;
}

// The whole cell must be the number: "", " 12", "+12" and "12x" all fail, as does a value too
// large for the type. The same template serves integers and floats.
template <class T>
bool Number(const std::string& text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// Cells are written as they are, without quoting, so an id, name or file must not contain a tab or
// a newline.
std::string WriteCampaignTable(const std::vector<CampaignEntry>& entries) {
    std::string out;
    for (size_t i = 0; i < std::size(kColumns); ++i)
        out += std::string(i ? "\t" : "") + kColumns[i];
    out += std::string("\t") + kEditedColumn + "\n";
    for (const CampaignEntry& e : entries) {
        const std::string cells[] = {e.id,
                                     std::to_string(e.number),
                                     e.final ? "final" : "course",
                                     e.name,
                                     e.fight ? "1" : "0",
                                     RegionName(e.region),
                                     std::to_string(e.distance),
                                     std::to_string(e.tier),
                                     std::to_string(e.seed),
                                     std::to_string(e.attempt),
                                     std::to_string(e.background.palette),
                                     Fixed2(e.background.cloudDensity),
                                     Fixed2(e.background.islandDensity),
                                     Fixed2(e.background.islandSize),
                                     std::to_string(e.difficulty),
                                     std::to_string(e.quality),
                                     std::to_string(e.duration),
                                     e.file,
                                     std::to_string(e.runs),
                                     e.edited ? "1" : "0"};
        for (size_t i = 0; i < std::size(cells); ++i) out += (i ? "\t" : "") + cells[i];
        out += "\n";
    }
    return out;
}

// On failure the error names the line and the result is empty; rows read before it are dropped. A
// table with only a header gives an empty list, which is not an error.
std::optional<std::vector<CampaignEntry>> ReadCampaignTable(const std::string& text,
                                                            std::string& error) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) {
        error = "the table is empty";
        return std::nullopt;
    }
    std::vector<std::string> header = SplitTabs(line);
    // Maps each header name to its cell index. Columns with unknown names are allowed and ignored.
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    for (const char* name : kColumns)
        if (!column.count(name)) {
            error = std::string("line 1: no column '") + name + "'";
            return std::nullopt;
        }
    std::vector<CampaignEntry> out;
    for (int number = 2; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells = SplitTabs(line);
        auto bad = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        if (cells.size() != header.size())
            return bad("has " + std::to_string(cells.size()) + " cells, not " +
                       std::to_string(header.size()));
        // The names were checked against the header above, so this lookup finds an existing index
        // and does not insert a new one.
        auto cell = [&](const char* name) -> const std::string& { return cells[column[name]]; };
        CampaignEntry e;
        e.id = cell("id");
        e.final = cell("kind") == "final";
        e.name = cell("name");
        e.file = cell("file");
        if (e.id.empty() || (!e.final && cell("kind") != "course"))
            return bad("needs an id and a kind of course or final");
        int fight = 0;
        if (!Number(cell("fight"), fight) || !Number(cell("number"), e.number) ||
            !Number(cell("distance"), e.distance) || !Number(cell("tier"), e.tier) ||
            !Number(cell("seed"), e.seed) || !Number(cell("attempt"), e.attempt) ||
            !Number(cell("palette"), e.background.palette) ||
            !Number(cell("difficulty"), e.difficulty) || !Number(cell("quality"), e.quality) ||
            !Number(cell("duration"), e.duration) || !Number(cell("runs"), e.runs))
            return bad("a number column holds something else");
        // Any nonzero number counts as a fight, whereas the edited column accepts only 0 or 1.
        e.fight = fight != 0;
        if (column.count(kEditedColumn)) {
            int edited = 0;
            if (!Number(cells[column[kEditedColumn]], edited) || edited < 0 || edited > 1)
                return bad("the edited column holds something other than 0 or 1");
            e.edited = edited == 1;
        }
        if (!Number(cell("clouds"), e.background.cloudDensity) ||
            !Number(cell("islands"), e.background.islandDensity) ||
            !Number(cell("island_size"), e.background.islandSize))
            return bad("a background column is not a decimal number");
        // A region name that matches none of the known ones falls back to region 0 without an
        // error.
        e.region = 0;
        for (int r = 0; r < kRegionCount; ++r)
            if (cell("region") == RegionName(r)) e.region = r;
        // A stream is read from inside the campaign's folder only.
        if (e.file.empty() || e.file[0] == '/' || e.file.find("..") != std::string::npos)
            return bad("the file must be a path inside the campaign's folder");
        out.push_back(e);
    }
    return out;
}

// A table that cannot be read or parsed sets error and returns no courses. Trouble with a single
// course goes to missing or problems instead, and the remaining entries are still loaded in table
// order.
LoadedCampaign LoadCampaign(const std::string& folder) {
    LoadedCampaign out;
    std::string error;
    auto text = ReadWholeFile(folder + "/" + kCampaignTable, 1u << 20, error, "campaign table");
    if (!text) {
        out.error = error;
        return out;
    }
    auto entries = ReadCampaignTable(*text, error);
    if (!entries) {
        out.error = folder + "/" + kCampaignTable + ": " + error;
        return out;
    }
    for (const CampaignEntry& e : *entries) {
        std::string path = folder + "/" + e.file;
        std::string readError;
        auto packed = ReadWholeFile(path, 4u << 20, readError, "course");
        if (!packed) {
            // A file that is not there leaves its tile empty; the map reports those.
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);
                out.problems.push_back(readError);
            } else {
                out.missing.push_back(e.id);
            }
            // No asset is added for a file that could not be read, so the loaded lists can be
            // shorter than the table.
            continue;
        }
        CourseAsset asset;
        // The span only views the bytes held by packed, which must stay alive until unpacking is
        // done.
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(packed->data()),
                                       packed->size());
        std::string unpackError;
        // A course that fails to unpack is reported but still added, with its name, background and
        // ratings and without the unpacked stream.
        if (auto stream = UnpackCourseBytes(bytes, CourseLimits::MAX_STREAM_BYTES, unpackError))
            asset._data = std::move(*stream);
        else
            out.problems.push_back(path + ": " + unpackError);
        asset.id = e.id;
        asset.name = e.name;
        asset.isFight = e.fight;
        asset.background = e.background;
        asset.difficulty = e.difficulty;
        asset.quality = e.quality;
        (e.final ? out.finals : out.courses).push_back(std::move(asset));
    }
    return out;
}

}  // namespace dg
