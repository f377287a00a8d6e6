/*
 * Fills a catalog and an asset table in one guarded initialiser that runs on the first call.
 */
#include "driving/standalone_content.h"

#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/driving_templates.h"
#include "services/assets.h"

namespace dg::driving {

void EnsureStandaloneContent() {
    static bool built = [] {
        // Static, since the pointers registered below stay in use after the initialiser returns.
        static Entities table;
        static Assets assets;
        Assets::assets = &assets;
        RegisterDrivingTemplates(table, assets);
        RegisterCourseTemplates(table);
        RegisterCourseAssets(assets);
        Entities::Register(&table);
        Entities::Initialize();
        return true;
    }();
    (void)built;
}

}  // namespace dg::driving
