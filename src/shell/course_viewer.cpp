/*
 * Loads a course file, builds the course from it and either summarizes it as JSON or sets up a
 * camera to look at it. Both entry points that take a path go through LoadPath, which makes sure
 * the entity catalog exists, then decodes and validates; LoadCourseFile does the same for bytes
 * already in memory. The summary is put together bottom up: terrain sections into layers, layers
 * and platforms into course sections, and those into the whole course.
 */
#include "shell/course_viewer.h"

#include <algorithm>
#include <map>

#include "course/course.h"
#include "course/course_file.h"
#include "course/course_section.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "course/moving_platform.h"
#include "course/round_terrain.h"
#include "course/view_framing.h"
#include "editor/camera_controller.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

namespace dg {

namespace {

// Does nothing when a catalog is already there, so a running game's table is kept. Otherwise the
// table is static because the registered pointer must stay valid after this function returns. The
// templates go in before Initialize runs.
void EnsureCatalog() {
    if (Entities::entities) return;
    static Entities table;
    RegisterCourseTemplates(table);
    Entities::Register(&table);
    Entities::Initialize();
}

nlohmann::json LayerSummary(const CourseLayer& layer, const char* name) {
    nlohmann::json terrains = nlohmann::json::array();
    for (RoundTerrain* t : layer.terrains()) {
        std::vector<RoundTerrainSection*> secs = t->sections();
        // Terrain kinds without any section are left out of the summary.
        if (secs.empty()) continue;
        nlohmann::json list = nlohmann::json::array();
        for (RoundTerrainSection* s : secs) {
            // Three entries make one triangle, so 36 entries count as 12. A section without a rim
            // mesh reports zeros, which keeps the keys the same for each section.
            const Mesh* rim = s->borderMesh();
            list.push_back({{"x", s->x()},
                            {"y", s->y()},
                            {"vertices", s->mesh().vertices.size()},
                            {"triangles", s->mesh().triangles.size() / 3},
                            {"rimVertices", rim ? rim->vertices.size() : 0},
                            {"rimTriangles", rim ? rim->triangles.size() / 3 : 0}});
        }
        const EntityInfo* e = Entities::entities ? Entities::entities->Get(t->id()) : nullptr;
        terrains.push_back({{"id", t->id()}, {"kind", e ? e->name : ""}, {"sections", list}});
    }
    return {{"layer", name}, {"terrains", terrains}};
}

// Adds to the counts already in `byKind`, so one map can gather several layers. An id the catalog
// doesn't know is counted under its number as text, while LayerSummary gives such a terrain an
// empty kind.
void CountObjects(const CourseLayer& layer, std::map<std::string, int>& byKind) {
    for (const MultiTile* t : layer.objects()) {
        const EntityInfo* e = Entities::entities ? Entities::entities->Get(t->entityId) : nullptr;
        ++byKind[e ? e->name : std::to_string(t->entityId)];
    }
}

nlohmann::json SectionSummary(const CourseSection& s, int index, bool boss) {
    nlohmann::json layers = nlohmann::json::array();
    layers.push_back(LayerSummary(s.groundLayer(), "ground"));
    layers.push_back(LayerSummary(s.aboveLayer(), "above"));
    // Shared by the section's own two layers and those of its platforms, so "objects" is a total:
    // two of a kind on the ground and one on a platform give 3.
    std::map<std::string, int> objects;
    CountObjects(s.groundLayer(), objects);
    CountObjects(s.aboveLayer(), objects);
    nlohmann::json platforms = nlohmann::json::array();
    for (Platform* p : s.platforms()) {
        nlohmann::json pl = {{"x", p->targetX()}, {"y", p->targetY()}};
        // A platform without a ground layer is listed by its target position alone. One that has a
        // ground layer must have an above layer too, as it is dereferenced on the strength of this
        // test.
        if (CourseLayer* g = p->groundLayer()) {
            pl["width"] = g->width();
            pl["height"] = g->height();
            pl["layers"] = {LayerSummary(*g, "ground"), LayerSummary(*p->aboveLayer(), "above")};
            CountObjects(*g, objects);
            CountObjects(*p->aboveLayer(), objects);
        }
        platforms.push_back(pl);
    }
    return {{"index", index},
            {"boss", boss},
            {"y", s.node().localPosition.y},
            {"width", s.Width()},
            {"height", s.Height()},
            {"rails", s.railLayer().railCount()},
            {"clamps", s.CountEntity(Entities::RAIL_CLAMP, Entities::RAIL_CLAMP_RIGHT)},
            {"layers", layers},
            {"platforms", platforms},
            {"objects", objects}};
}

// Validates as the game does before it builds a course.
bool Accept(std::optional<CourseModel> read, CourseModel& model, std::string& error) {
    if (!read) return false;
    // The model is overwritten before it is validated, so a caller must not use it after a false
    // return.
    model = std::move(*read);
    if (!model.Validate(*Entities::entities)) {
        // The reason may be null, and a std::string must not be built from a null pointer.
        const char* why = model.InvalidReason();
        error = std::string("invalid course: ") + (why ? why : "");
        return false;
    }
    return true;
}

bool LoadPath(const std::string& path, CourseModel& model, std::string& error) {
    EnsureCatalog();
    return Accept(ReadCourseFile(path, Entities::entities, error), model, error);
}

}  // namespace

bool LoadCourseFile(const std::vector<uint8_t>& bytes, CourseModel& model, std::string& error) {
    EnsureCatalog();
    // A view, not a copy: `bytes` has to stay unchanged until decoding is done.
    std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Accept(DecodeCourseFile(content, Entities::entities, error), model, error);
}

nlohmann::json SummarizeCourse(const Course& course) {
    nlohmann::json sections = nlohmann::json::array();
    int i = 0;
    for (CourseSection* s : course.sections()) sections.push_back(SectionSummary(*s, i++, false));
    // The boss section comes last and takes the next index: after three ordinary sections, 0 to 2,
    // it gets 3, and "sectionCount" is 4.
    if (CourseSection* b = course.bossSection()) sections.push_back(SectionSummary(*b, i, true));
    return {{"width", course.Width()}, {"sectionCount", sections.size()}, {"sections", sections}};
}

int RunCourseViewerHeadless(Scene& scene, const std::string& path, std::string& out) {
    (void)scene;
    CourseModel model;
    std::string error;
    // On failure `out` still receives a JSON object, holding only "error", so a reader can parse
    // the output whatever the exit code.
    if (!LoadPath(path, model, error)) {
        out = nlohmann::json{{"error", error}}.dump();
        return 1;
    }
    Course* course = Course::Create(model);
    course->ClearEditorWidget();
    nlohmann::json j = SummarizeCourse(*course);
    j["isFight"] = model.isFight;
    j["height"] = model.Height();
    out = j.dump();
    return 0;
}

bool BuildCourseViewerScene(Scene& scene, const std::string& path, std::string& error) {
    CourseModel model;
    if (!LoadPath(path, model, error)) return false;
    (void)scene;
    Course* course = Course::Create(model);
    course->ClearEditorWidget();
    Node* cam = scene.CreateNode("Camera");
    cam->tag = "MainCamera";
    cam->localPosition = {model.Width() * 0.5f, 0, -20};
    cam->AddBehaviour<Camera>();
    // Drag to pan, scroll to zoom. The controller's bounds are left wide
    // open: the framing after it opens the view on the start and bounds it
    // by the built world, which for a fight course reaches far past its model.
    auto* control = cam->AddBehaviour<CameraController>();
    control->ToNormalMode();
    control->SetBounds(-1e6f, 1e6f, -1e6f, 1e6f);
    cam->AddBehaviour<CourseViewFraming>()->course = course;
    return true;
}

}  // namespace dg
