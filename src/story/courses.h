#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "course/course_asset.h"
#include "story/course_tile.h"
#include "story/story_map.h"

namespace dg {

// The story courses and the map they are laid out on. Built once at start
// and never changed after; tiles point into `courseList`.
class Courses {
  public:
    static constexpr const char* startId = "142";
    static constexpr const char* finalId = "155";
    static const std::vector<std::vector<std::string>>& gridDefinition() {
        return StoryMap::Story().gridDefinition;
    }
    static const std::vector<std::string>& initialPath() { return StoryMap::Story().initialPath; }

    // The registered table (set by Initialize, cleared when it is destroyed).
    static Courses* courses;

    explicit Courses(std::vector<CourseAsset> courseList = {},
                     std::vector<CourseAsset> finalBoss = {});
    ~Courses();
    Courses(const Courses&) = delete;
    Courses& operator=(const Courses&) = delete;

    // Fills `courseList` and `finalBoss` from a campaign folder (its table and
    // the packed streams it names); call it before Initialize. A stream that
    // is not there leaves its tile empty, which Initialize reports; files that
    // cannot be read are reported here, in one warning. False when the table
    // itself cannot be read.
    bool LoadCampaign(const std::string& folder);
    // The campaign shipped with the game's assets ("story").
    static std::string CampaignFolder();

    // Builds the game's story map from `courseList` and registers this table.
    // Ids of the map without a course in the list behave as empty cells; they
    // are reported in one warning ("N of M story courses are missing").
    void Initialize();
    // The same with another map (tools and tests).
    void Initialize(const StoryMap& map);

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<CourseTile>& Tiles() const { return _tiles; }
    // The tile at (x, y), or null outside the map.
    const CourseTile* GetTile(int x, int y) const;
    // The first tile whose course has this id; null when none.
    const CourseTile* Get(std::string_view id) const;
    // Left, below, right, above: those inside the map, empty cells included.
    std::vector<const CourseTile*> GetNeighbours(int x, int y) const;
    int BossCount() const;
    std::vector<const CourseTile*> GetNonFinalBosses() const;
    void AssignCourseNumbers();

    const StoryMap& map() const { return _map; }

    std::vector<CourseAsset> finalBoss;
    std::vector<CourseAsset> courseList;

  private:
    static void WarnMissing(const std::vector<std::string>& missing, size_t storyCount);
    bool IsNonFinalBoss(const CourseTile& tile) const;
    CourseTile* Mutable(const CourseTile* tile) {
        return tile ? &_tiles[static_cast<size_t>(tile - _tiles.data())] : nullptr;
    }

    StoryMap _map;
    int _width = 0;
    int _height = 0;
    std::vector<size_t> _grid;  // [x * height + y] -> index into _tiles
    std::vector<CourseTile> _tiles;
};

}  // namespace dg
