#include "play/play_content.h"

#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/driving_templates.h"
#include "driving/standalone_content.h"
#include "services/assets.h"

namespace dg {

Assets& PlayContent() {
    static Assets* assets = [] {
        // The standalone content points this thread's table at its own when
        // it is first built: a game that plays a world keeps its table.
        Assets* caller = Assets::assets;
        driving::EnsureStandaloneContent();
        if (caller) Assets::assets = caller;
        RegisterCourseLayers();
        auto* a = new Assets;  // lives as long as the process, like the game's table
        driving::RegisterDrivingTemplates(*Entities::entities, *a);
        RegisterCourseAssets(*a);
        return a;
    }();
    return *assets;
}

}  // namespace dg
