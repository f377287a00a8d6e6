#include "story/placeholder_story.h"

#include "course/course_model.h"
#include "course/entities.h"
#include "story/courses.h"
#include "story/story_map.h"

namespace dg {

const std::set<std::string>& PlaceholderStory::Bosses() {
    static const std::set<std::string> bosses{"051", "128", "024", "060", "088", "155"};
    return bosses;
}

CourseAsset PlaceholderStory::Course(const std::string& id, bool fight, int palette) {
    // A straight band: a fight needs its start and boss bands, a plain
    // course only room to reach the finish.
    const int height = fight ? CourseModel::HEIGHT : 80;
    CourseModel model(CourseModel::WIDTH, height);
    Grid& ground = *model.groundLayer->ids;
    for (int x = 29; x <= 50; ++x)
        for (int y = 1; y < height - 1; ++y) ground(x, y) = Entities::NORMAL_GROUND;
    // A strip of ice across the middle, so that each course is a little more
    // than a straight road.
    for (int x = 31; x <= 48; ++x)
        for (int y = 30; y < 36; ++y) ground(x, y) = Entities::ICE_GROUND;
    ground(36, 5) = Entities::START;
    if (fight) {
        for (int x = 29; x <= 50; ++x)
            for (int y = height - 30; y < height - 1; ++y) ground(x, y) = Entities::BOSS_GROUND;
    } else {
        ground(36, height - 10) = Entities::FINISH;
    }
    model.isFight = fight;
    model.duration = fight ? CourseModel::MAX_DURATION : 30;
    CourseAsset asset;
    asset.id = id;
    asset.isFight = fight;
    asset.name = fight ? "Boss " + id : "Course " + id;
    asset.background.palette = palette;
    asset.Save(model);
    return asset;
}

void PlaceholderStory::Fill(Courses& courses, const StoryMap& map) {
    courses.courseList.clear();
    courses.finalBoss.clear();
    int n = 0;
    for (const auto& line : map.gridDefinition) {
        for (const std::string& id : line) {
            if (id == StoryMap::EMPTY) continue;
            courses.courseList.push_back(Course(id, Bosses().count(id) > 0, n++ % 5));
        }
    }
    for (int i = 0; i < 3; ++i)
        courses.finalBoss.push_back(Course(map.finalId + "-" + std::to_string(i + 1), i == 2, 4));
}

}  // namespace dg
