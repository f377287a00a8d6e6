/*
 * Turns a course model into live layers, rails and clamps under one node, and lets them be edited,
 * copied back and set in motion. Setup must run before anything else, because the other methods
 * use the layers it makes; Create does both steps. Set and Clear pass edits to the layers, while
 * clamps are kept here as an id grid and a map of nodes that change together. ActivateRail then
 * lifts the ground around each clamp out of the section into a platform with layers of its own.
 */
#include "course/course_section.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "course/course_limits.h"
#include "course/entities.h"
#include "course/moving_platform.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace dg {

namespace {

// Null when no catalog is registered as well as when the id has no entry, so callers need one test
// only.
const EntityInfo* Entry(int id) {
    return Entities::entities ? Entities::entities->Get(id) : nullptr;
}

// A layer of the model, or an empty one of the section's size when the
// model lacks it.
CourseLayerModel LayerOr(const std::optional<CourseLayerModel>& layer, int w, int h) {
    // A layer of another size is dropped too, not cropped, so that one pair of coordinates fits
    // every grid of the section.
    if (layer && layer->ids && layer->ids->Width() == w && layer->ids->Height() == h) return *layer;
    return CourseLayerModel(w, h);
}

Grid GridOr(const std::optional<Grid>& grid, int w, int h) {
    if (grid && grid->Width() == w && grid->Height() == h) return *grid;
    return Grid(w, h);
}

}  // namespace

CourseSection::~CourseSection() = default;

CourseSection* CourseSection::Create(Node* parent, const CourseModel& model, bool isBoss,
                                     OpenEdges seams) {
    // Without a parent the section goes into the current scene, which must exist then.
    Scene& scene = parent ? parent->scene() : *Scene::Current();
    Node* n = scene.CreateNode("Course", parent);
    auto* section = n->AddBehaviour<CourseSection>();
    section->Setup(model, isBoss, seams);
    return section;
}

void CourseSection::Setup(const CourseModel& course, bool isBoss, OpenEdges seams) {
    _width = std::max(0, course.Width());
    _height = std::max(0, course.Height());
    _groundLayer = std::make_unique<CourseLayer>(&node(), Vec2{0, 0}, 0,
                                                 LayerOr(course.groundLayer, _width, _height), true,
                                                 true, isBoss, seams);
    _aboveLayer = std::make_unique<CourseLayer>(&node(), Vec2{0, 0}, -0.3f,
                                                LayerOr(course.aboveLayer, _width, _height), false,
                                                true, isBoss, seams);
    _railLayer =
        std::make_unique<CourseRailLayer>(&node(), GridOr(course.railLayer, _width, _height));
    // Starts empty and is filled through _AddClamp only, so ids that are skipped below never reach
    // Copy or ActivateRail.
    _clampIds = Grid(_width, _height);
    _clamps.clear();
    Grid clamps = GridOr(course.railClamp, _width, _height);
    int kept = 0, ignored = 0;
    for (int x = 0; x < _width; ++x)
        for (int y = 0; y < _height; ++y) {
            int id = clamps(x, y);
            if (id == 0) continue;
            // Only real clamp entries make clamps; other ids in the grid are ignored.
            const EntityInfo* e = Entry(id);
            if (!e || e->Kind() != EntityKind::RAIL_CLAMP) continue;
            // Cells are read column by column from x 0, so past the limit it is the clamps
            // furthest to the right that are left out.
            if (kept == CourseLimits::MAX_CLAMPS) {
                ++ignored;
                continue;
            }
            _AddClamp(x, y, id);
            ++kept;
        }
    if (ignored > 0)
        Log::Warning("Course section: " + std::to_string(ignored) + " clamps past the limit of " +
                     std::to_string(CourseLimits::MAX_CLAMPS) + " are ignored");
}

// Reads the live state: after ActivateRail the cells carried off by platforms are no longer in the
// copy.
CourseModel CourseSection::Copy() const {
    CourseModel m(*_groundLayer->Copy().ids, *_aboveLayer->Copy().ids, _railLayer->Copy(),
                  _clampIds);
    return m;
}

bool CourseSection::IsInBound(int x, int y) const {
    return _groundLayer->IsInBound(x, y);
}

// Both ends of the range count. Rails are left out of the sum.
int CourseSection::CountEntity(int minId, int maxId) const {
    int n = 0;
    for (int32_t id : _clampIds.cells()) n += id >= minId && id <= maxId;
    return n + _groundLayer->CountEntity(minId, maxId) + _aboveLayer->CountEntity(minId, maxId);
}

void CourseSection::Set(int x, int y, int entityId, int size, bool center, Shape shape,
                        bool replace) {
    const EntityInfo* e = Entry(entityId);
    if (!e) return;
    // The catalog entry picks the layer, not the caller. The kind is tested before each cast
    // because the layer value alone does not prove the entry's type. A clamp takes one cell
    // whatever the size and shape.
    switch (e->layer) {
        case EntityLayer::GROUND:
            _groundLayer->Set(x, y, entityId, size, center, shape, replace);
            break;
        case EntityLayer::ABOVE:
            _aboveLayer->Set(x, y, entityId, size, center, shape, replace);
            break;
        case EntityLayer::RAIL:
            if (e->Kind() == EntityKind::RAIL)
                _railLayer->_Brush(x, y, size, shape, static_cast<const RailEntityInfo*>(e));
            break;
        case EntityLayer::RAIL_CLAMP:
            if (e->Kind() == EntityKind::RAIL_CLAMP) _AddClamp(x, y, entityId);
            break;
    }
}

void CourseSection::Clear(int x, int y, int size, Shape shape) {
    _groundLayer->Clear(x, y, size, shape);
    _aboveLayer->Clear(x, y, size, shape);
    _railLayer->_Brush(x, y, size, shape, nullptr);
    for (int i = x - size; i <= x + size; ++i)
        for (int j = y - size; j <= y + size; ++j) {
            if (!IsInBound(i, j)) continue;
            double dx = i - x, dy = j - y;
            // The same disc as the rail brush uses: at size 2 a corner lies 2.83 away, beyond 2.5,
            // and its clamp stays.
            if (shape == Shape::CIRCLE && std::sqrt(dx * dx + dy * dy) > size + 0.5) continue;
            _RemoveClamp(i, j);
        }
}

void CourseSection::_AddClamp(int x, int y, int id) {
    if (!_clampIds.Contains(x, y)) return;
    const EntityInfo* e = Entry(id);
    if (!e || e->Kind() != EntityKind::RAIL_CLAMP) return;
    // Takes the old clamp away first; otherwise the map entry would be overwritten while its node
    // still stood in the scene.
    _RemoveClamp(x, y);
    Node* n = scene().Instantiate(static_cast<const RailClampEntityInfo*>(e)->prefab, &node());
    n->localPosition = {x + 0.5f, y + 0.5f, -3};
    _clamps[static_cast<size_t>(x) * _height + y] = Ref<Node>(n);
    _clampIds(x, y) = id;
}

void CourseSection::_RemoveClamp(int x, int y) {
    // A cell without a clamp id has no clamp node: a platform's flood fill
    // passes over thousands of them.
    if (!_clampIds.Contains(x, y) || _clampIds(x, y) == 0) return;
    auto slot = _clamps.find(static_cast<size_t>(x) * _height + y);
    if (slot != _clamps.end()) {
        // The reference may already be empty; the record and the id are dropped all the same.
        if (Node* n = slot->second.get()) n->Destroy();
        _clamps.erase(slot);
    }
    _clampIds(x, y) = 0;
}

Vec2 CourseSection::CourseToWorld(Vec2 local) const {
    return node().TransformPoint(local);
}

Point CourseSection::WorldToCourse(Vec2 world) const {
    Vec2 p = node().InverseTransformPoint(world);
    auto trunc = [](float v) {
        // Casting a float that does not fit an int is undefined, so values that are not finite
        // become 0 and the rest are held within a range an int can store. The cast cuts towards
        // zero: 3.7 gives 3.
        if (!std::isfinite(v)) return 0;
        return static_cast<int>(std::clamp(v, -1e9f, 1e9f));
    };
    return {trunc(p.x), trunc(p.y)};
}

void CourseSection::AddFinish() {
    // Counted from the middle and the top: a section 40 wide and 200 high gets its finish at (16,
    // 100).
    Set(_width / 2 - 4, _height - 100, Entities::FINISH, 0, false, Shape::CIRCLE, false);
}

void CourseSection::RemoveFinish() {
    // The flag is static and so shared by every layer, not just this section's; it has to be
    // lowered again once the loop is done.
    CourseLayer::ALLOW_FORCE_REMOVE = true;
    for (int x = 0; x < _width; ++x)
        for (int y = 0; y < _height; ++y)
            if (_groundLayer->Get(x, y) == Entities::FINISH) Clear(x, y, 0, Shape::SQUARE);
    CourseLayer::ALLOW_FORCE_REMOVE = false;
}

void CourseSection::ActivateRail() {
    int index = 1;
    for (int x = 0; x < _width; ++x)
        for (int y = 0; y < _height; ++y)
            if (_clampIds(x, y) != 0) _CreatePlatform(x, y, index++);
}

std::vector<Platform*> CourseSection::platforms() const {
    std::vector<Platform*> out;
    for (auto& p : _platforms)
        if (Platform* q = p.get()) out.push_back(q);
    return out;
}

// Flood fills from the clamp over connected ground, moving what it meets out of the section's
// layers, then rebuilds the cells in grids sized for them under a new platform node.
void CourseSection::_CreatePlatform(int x, int y, int index) {
    // Kept in a local because the fill removes this very clamp and sets its cell to 0.
    const int clampId = _clampIds(x, y);
    const auto* entry = static_cast<const RailClampEntityInfo*>(Entry(clampId));
    if (!entry || entry->Kind() != EntityKind::RAIL_CLAMP) return;

    struct Cell {
        Point p;
        int id;
    };
    std::vector<Cell> groundCells, aboveCells;
    std::vector<char> state(static_cast<size_t>(_width) * _height, 0);  // 1 queued, 2 closed
    auto at = [&](int i, int j) -> char& { return state[static_cast<size_t>(i) * _height + j]; };
    std::deque<Point> open{{x, y}};
    at(x, y) = 1;
    int minX = x, minY = y;
    // The far corner of everything carried: an object anchored on the patch
    // may cover cells past it, and the platform must hold its whole footprint.
    int farX = x, farY = y;
    // Must run before the cell is cleared, while the layer still knows the object. Only the anchor
    // cell widens the corner: an object 3 wide anchored at x 8 reaches x 10.
    auto carry = [&](const CourseLayer& layer, Point p) {
        const MultiTile* t = layer.MultiTileAt(p.x, p.y);
        bool anchor = t && t->x == p.x && t->y == p.y;
        farX = std::max(farX, anchor ? p.x + t->width - 1 : p.x);
        farY = std::max(farY, anchor ? p.y + t->height - 1 : p.y);
    };
    // Held back during the fill, which clears one cell at a time; each pause needs its resume
    // below.
    _groundLayer->PauseRegeneration();
    _aboveLayer->PauseRegeneration();
    while (!open.empty()) {
        Point p = open.front();
        open.pop_front();
        at(p.x, p.y) = 2;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        farX = std::max(farX, p.x);
        farY = std::max(farY, p.y);
        if (int id = _aboveLayer->Get(p.x, p.y); id != 0) {
            aboveCells.push_back({p, id});
            carry(*_aboveLayer, p);
            _aboveLayer->Clear(p.x, p.y, 0, Shape::SQUARE);
        }
        if (int id = _groundLayer->Get(p.x, p.y); id != 0) {
            groundCells.push_back({p, id});
            carry(*_groundLayer, p);
            _groundLayer->Clear(p.x, p.y, 0, Shape::SQUARE);
            // Only ground spreads the fill, and only to the four sides, so patches touching at a
            // corner stay apart. Neighbours are queued before their ground is known, so the empty
            // cells bordering the patch are visited as well and give up their above objects and
            // clamps.
            for (Point q : {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1},
                            Point{p.x, p.y + 1}}) {
                if (q.x < 0 || q.y < 0 || q.x >= _width || q.y >= _height || at(q.x, q.y) != 0)
                    continue;
                // Marked on queueing rather than on visiting, so a cell reached from two sides is
                // queued once.
                at(q.x, q.y) = 1;
                open.push_back(q);
            }
        }
        _RemoveClamp(p.x, p.y);
    }
    // Only the sections the fill emptied change; the rest of the course keeps
    // its meshes.
    _groundLayer->ResumeRegeneration();
    _aboveLayer->ResumeRegeneration();

    // The grids are a multiple of 20 larger than the patch and the footprints
    // it carries, widened by one cell on every side: rounded terrain reads
    // each cell's neighbours, so no carried cell may sit on the grids'
    // outermost rows or columns.
    const int W = ((farX - minX + 1 + 2) / 20) * 20 + 20;
    const int H = ((farY - minY + 1 + 2) / 20) * 20 + 20;
    CourseLayerModel ground(W, H), above(W, H);
    // The added 1 puts the lowest column and row at index 1, inside the border.
    for (const Cell& c : groundCells) (*ground.ids)(c.p.x - minX + 1, c.p.y - minY + 1) = c.id;
    for (const Cell& c : aboveCells) (*above.ids)(c.p.x - minX + 1, c.p.y - minY + 1) = c.id;

    Node* pn = scene().CreateNode("Platform", &node());
    auto* platform = pn->AddBehaviour<Platform>();
    int m = clampId == Entities::RAIL_CLAMP_LEFT    ? 1
            : clampId == Entities::RAIL_CLAMP_RIGHT ? -1
                                                    : 0;
    // The index starts at 1 and grows, so each platform of the section gets its own value: -0.002,
    // then -0.004.
    platform->Setup(-index * 0.002f, x, y, _railLayer->liveIds(), m);
    Node* clamp = scene().Instantiate(entry->prefab, pn);
    clamp->localPosition = {0, 0, -5};
    // Sets the grids so that the clamp's cell is centred on the platform node. With x 10 and minX
    // 9 the offset is -2.5; the clamp's cell has index 2 and so spans -0.5 to 0.5. The final 1
    // undoes the border shift.
    Vec2 offset{minX - x - 0.5f - 1, minY - y - 0.5f - 1};
    platform->SetLayers(
        std::make_unique<CourseLayer>(pn, offset, 0, ground, true, false, false),
        std::make_unique<CourseLayer>(pn, offset, -0.2f, above, false, false, false));
    _platforms.push_back(Ref<Platform>(platform));
}

void CourseSection::Dispose() {
    // The clamp and platform nodes were created under this node.
    node().Destroy();
}

}  // namespace dg
