#include "play/play_content.h"

#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/driving_templates.h"
#include "driving/standalone_content.h"
#include "services/assets.h"

namespace dg {

Assets& PlayContent() {
    static Assets* assets = [] {
        driving::EnsureStandaloneContent();
        RegisterCourseLayers();
        auto* a = new Assets;  // lives as long as the process, like the game's table
        driving::RegisterDrivingTemplates(*Entities::entities, *a);
        RegisterCourseAssets(*a);
        return a;
    }();
    return *assets;
}

}  // namespace dg
