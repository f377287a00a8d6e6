#pragma once

namespace dg {

class CourseAsset;

// One cell of the story map.
struct CourseTile {
    bool isUnlockedAtStart = false;
    bool isFinal = false;
    bool isInitialPath = false;
    int x = 0;
    int y = 0;                      // counts upward from the map's last line
    CourseAsset* course = nullptr;  // none for empty cells and missing courses
    int courseNumber = 0;           // shown on the tile; 0 for bosses and empty cells
};

}  // namespace dg
