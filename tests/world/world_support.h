#pragma once
#include "course/course_model.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "services/assets.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// The catalog with the course templates, built once for every test.
inline void EnsureCatalog() {
    static bool built = [] {
        static Entities table;
        RegisterCourseTemplates(table);
        Entities::Register(&table);
        Entities::Initialize();
        static Assets assets;
        RegisterCourseAssets(assets);
        if (!Assets::assets) Assets::assets = &assets;
        return true;
    }();
    (void)built;
}

// A scene with the catalog ready.
class WorldFixture : public SceneFixture {
  protected:
    WorldFixture() { EnsureCatalog(); }
};

// Fills the rectangle [x0, x1] x [y0, y1] of a grid with `id`.
inline void Fill(Grid& g, int x0, int y0, int x1, int y1, int id) {
    g.Fill(x0, y0, x1, y1, id);
}

}  // namespace dg::testing
