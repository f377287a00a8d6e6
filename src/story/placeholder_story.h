#pragma once
#include <set>
#include <string>

#include "course/course_asset.h"

namespace dg {

class Courses;
struct StoryMap;

// Development only: short stand-in courses for every cell of the story map,
// in place of the campaign (tests and tools rely on knowing them). A few are bosses; the final
// course has three sections, the last a fight.
class PlaceholderStory {
  public:
    // The boss courses of the stand-in campaign (the final one included).
    static const std::set<std::string>& Bosses();
    static CourseAsset Course(const std::string& id, bool fight, int palette);
    // Replaces the table's courses and final sections with the stand-ins.
    static void Fill(Courses& courses, const StoryMap& map);
};

}  // namespace dg
