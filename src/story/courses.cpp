/*
 * Turns a story map and a list of courses into a grid of tiles with coordinates, flags and course
 * numbers. The courses come from the constructor or a campaign folder; Initialize then filters
 * them, builds the tiles and numbers them last, because numbering looks tiles up by id and by
 * neighbour. Tiles hold raw pointers into `courseList`, so that vector must not be resized or
 * replaced once they exist. Lookups return pointers into `_tiles`, which another Initialize
 * invalidates.
 */
#include "story/courses.h"

#include <algorithm>
#include <deque>

#include "content/campaign.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace dg {

Courses* Courses::courses = nullptr;

Courses::Courses(std::vector<CourseAsset> courseList, std::vector<CourseAsset> finalBoss)
    : finalBoss(std::move(finalBoss)), courseList(std::move(courseList)) {}

Courses::~Courses() {
    // A table that was never registered, or was replaced by a later one, leaves the registration
    // alone.
    if (courses == this) courses = nullptr;
}

bool Courses::LoadCampaign(const std::string& folder) {
    LoadedCampaign campaign = dg::LoadCampaign(folder);
    // A table error returns before either list is touched, so the earlier courses stay in place;
    // unreadable course files only cause a warning, and the rest is still used.
    if (!campaign.error.empty()) {
        Log::Warning("story campaign: " + campaign.error);
        return false;
    }
    if (!campaign.problems.empty())
        Log::Warning("story campaign: " + std::to_string(campaign.problems.size()) +
                     " course files cannot be read, the first: " + campaign.problems.front());
    courseList = std::move(campaign.courses);
    finalBoss = std::move(campaign.finals);
    return true;
}

std::string Courses::CampaignFolder() {
    return Paths::Asset("story");
}

void Courses::Initialize() {
    Initialize(StoryMap::Story());
}

void Courses::Initialize(const StoryMap& map) {
    // Must come before the tiles are built: erasing shifts the elements that `tile.course` points
    // to.
    std::erase_if(courseList, [](const CourseAsset& asset) { return asset.id.empty(); });
    courses = this;
    _map = map;

    // Duplicates are reported in the order they first appear.
    std::vector<std::pair<std::string, int>> seen;
    for (const auto& line : _map.gridDefinition) {
        for (const std::string& cell : line) {
            auto it = std::find_if(seen.begin(), seen.end(),
                                   [&](const auto& entry) { return entry.first == cell; });
            if (it == seen.end())
                seen.emplace_back(cell, 1);
            else
                ++it->second;
        }
    }
    for (const auto& [id, count] : seen) {
        if (count > 1 && id != StoryMap::EMPTY)
            Log::Warning("Course Id " + id + " present more than once");
    }

    _height = static_cast<int>(_map.gridDefinition.size());
    _width = 0;
    for (const auto& line : _map.gridDefinition)
        _width = std::max(_width, static_cast<int>(line.size()));
    std::vector<std::string> storyIds;  // each id of the map once, in map order
    std::vector<std::string> missing;
    _tiles.clear();
    _tiles.reserve(static_cast<size_t>(_width) * static_cast<size_t>(_height));
    _grid.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), 0);
    for (int x = 0; x < _width; ++x) {
        for (int y = 0; y < _height; ++y) {
            const auto& line = _map.gridDefinition[static_cast<size_t>(_height - 1 - y)];
            // A short line reads as empty cells.
            std::string id = static_cast<size_t>(x) < line.size() ? line[static_cast<size_t>(x)]
                                                                  : StoryMap::EMPTY;
            auto found = std::find_if(courseList.begin(), courseList.end(),
                                      [&](const CourseAsset& asset) { return asset.id == id; });
            CourseTile tile;
            tile.course = found == courseList.end() ? nullptr : &*found;
            // An id that stands in several cells counts once, so both figures of the warning are
            // numbers of distinct ids.
            if (id != StoryMap::EMPTY &&
                std::find(storyIds.begin(), storyIds.end(), id) == storyIds.end()) {
                storyIds.push_back(id);
                if (!tile.course) missing.push_back(id);
            }
            tile.x = x;
            tile.y = y;
            tile.isUnlockedAtStart = id == _map.startId;
            tile.isFinal = id == _map.finalId;
            tile.isInitialPath = std::find(_map.initialPath.begin(), _map.initialPath.end(), id) !=
                                 _map.initialPath.end();
            // Columns are stored one after another: with a height of 3, (2, 1) is slot 7. The size
            // is read before the push, when it equals the index of the tile about to be added.
            _grid[static_cast<size_t>(x) * static_cast<size_t>(_height) + static_cast<size_t>(y)] =
                _tiles.size();
            _tiles.push_back(tile);
        }
    }
    if (!missing.empty()) WarnMissing(missing, storyIds.size());
    AssignCourseNumbers();
}

void Courses::WarnMissing(const std::vector<std::string>& missing, size_t storyCount) {
    // One line for the lot; the ids only while they are few enough to read.
    constexpr size_t kListed = 10;
    std::string line = std::to_string(missing.size()) + " of " + std::to_string(storyCount) +
                       " story courses are missing";
    if (missing.size() <= kListed) {
        for (size_t i = 0; i < missing.size(); ++i) line += (i == 0 ? ": " : ", ") + missing[i];
    }
    Log::Warning(line);
}

const CourseTile* Courses::GetTile(int x, int y) const {
    // Checked before the casts below, since a negative coordinate would become a huge index.
    // Before Initialize both sizes are 0, so the answer is null.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return nullptr;
    return &_tiles[_grid[static_cast<size_t>(x) * static_cast<size_t>(_height) +
                         static_cast<size_t>(y)]];
}

const CourseTile* Courses::Get(std::string_view id) const {
    // Tiles run column by column from the bottom up, so for a repeated id the leftmost column
    // wins, then the lowest row.
    for (const CourseTile& tile : _tiles) {
        if (tile.course && tile.course->id == id) return &tile;
    }
    return nullptr;
}

std::vector<const CourseTile*> Courses::GetNeighbours(int x, int y) const {
    std::vector<const CourseTile*> neighbours;
    // This order also shapes the numbering, as AssignCourseNumbers queues neighbours in the order
    // they are returned.
    for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}}) {
        if (const CourseTile* tile = GetTile(x + dx, y + dy)) neighbours.push_back(tile);
    }
    return neighbours;
}

bool Courses::IsNonFinalBoss(const CourseTile& tile) const {
    return tile.course && tile.course->isFight && !tile.isFinal;
}

int Courses::BossCount() const {
    return static_cast<int>(std::count_if(
        _tiles.begin(), _tiles.end(), [this](const CourseTile& t) { return IsNonFinalBoss(t); }));
}

std::vector<const CourseTile*> Courses::GetNonFinalBosses() const {
    std::vector<const CourseTile*> bosses;
    for (const CourseTile& tile : _tiles) {
        if (IsNonFinalBoss(tile)) bosses.push_back(&tile);
    }
    return bosses;
}

// Numbers the initial path first, in its own order, then walks breadth first from the start tile.
// If the path is course, fight, course, those courses get 1 and 2 and the walk goes on with 3.
// Fights get no number.
void Courses::AssignCourseNumbers() {
    int counter = 1;
    std::deque<CourseTile*> open;
    std::vector<const CourseTile*> closed;
    auto start = std::find_if(_tiles.begin(), _tiles.end(),
                              [](const CourseTile& t) { return t.isUnlockedAtStart; });
    if (start != _tiles.end()) open.push_back(&*start);
    for (const std::string& id : _map.initialPath) {
        // Courses still missing from the data have no tile to number.
        CourseTile* tile = Mutable(Get(id));
        if (tile && !tile->course->isFight) tile->courseNumber = counter++;
    }
    auto contains = [](const auto& list, const CourseTile* tile) {
        return std::find(list.begin(), list.end(), tile) != list.end();
    };
    while (!open.empty()) {
        CourseTile* tile = open.front();
        open.pop_front();
        // Zero means not numbered yet, so courses of the initial path keep the number they have.
        if (tile->course && !tile->course->isFight && tile->courseNumber == 0)
            tile->courseNumber = counter++;
        closed.push_back(tile);
        for (const CourseTile* neighbour : GetNeighbours(tile->x, tile->y)) {
            // Neighbours without a course stop the walk, and so does the final tile; other fights
            // are passed through although they take no number. The two lists keep a tile from
            // being queued twice, which is what lets the loop end.
            if (!neighbour->course || neighbour->isFinal || contains(closed, neighbour) ||
                contains(open, neighbour))
                continue;
            open.push_back(Mutable(neighbour));
        }
    }
}

}  // namespace dg
