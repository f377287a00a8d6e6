/*
 * Keeps the live, editable state of one course layer: a working grid of ids, the terrains drawn
 * from it and a node per placed object. The constructor replays a stored model through the same
 * placement path that later edits use, then regenerates everything once. An object's id is written
 * to its anchor cell alone, while a per-cell pointer table marks its whole footprint. Edits clear
 * cells before filling them, collect the changed cells in one touched box, and then regenerate the
 * sections that box reaches. The start and finish markers move cell by cell through the same
 * steps.
 */
#include "course/course_layer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "course/course_behaviour.h"
#include "course/direction.h"
#include "course/entities.h"
#include "course/position_control.h"
#include "course/round_terrain.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace dg {

namespace {

// Change ids of regenerations that only remove cells.
constexpr int kMovedChange = -2;
constexpr int kClearedChange = -5;

// Turns "ground" into "Ground" and leaves an empty name empty. The cast to unsigned char matters
// because toupper is undefined for negative char values.
std::string NodeNameOf(const std::string& entryName) {
    std::string n = entryName;
    if (!n.empty()) n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    return n;
}

// Gives null for an unknown id and also while no entity table is loaded, so callers test a single
// result for both cases.
const EntityInfo* Entry(int id) {
    return Entities::entities ? Entities::entities->Get(id) : nullptr;
}

// The start or finish marker while its object stands: one whose node is on
// its way out (erased this frame) counts as gone.
Positionable* Live(const Ref<Positionable>& ref) {
    Positionable* p = ref.get();
    return p && p->isAlive() ? p : nullptr;
}

}  // namespace

CourseLayer::CourseLayer(Node* parent, Vec2 relativePosition, float z,
                         const CourseLayerModel& source, bool isGround, bool clearEdge, bool isBoss,
                         OpenEdges seams)
    : _clearEdge(clearEdge), _isBoss(isBoss) {
    _width = source.ids ? source.ids->Width() : 0;
    _height = source.ids ? source.ids->Height() : 0;
    // Without a parent the layer goes into the current scene, which must exist then.
    Scene& scene = parent ? parent->scene() : *Scene::Current();
    _layerGO = scene.CreateNode("layer", parent);
    _layerGO->localPosition = {relativePosition.x, relativePosition.y, z};
    _layer = CourseLayerModel(_width, _height);
    // Points into _layer's own grid and is handed to the terrains below, so _layer must not be
    // reassigned after this line.
    _grid = &*_layer.ids;

    if (Entities::entities) {
        for (const EntityInfo* e : Entities::entities->GetAll()) {
            if (e->Kind() != EntityKind::TERRAIN || e->id == Entities::BRUSH) continue;
            if ((e->layer == EntityLayer::GROUND) != isGround) continue;
            // The id is used as an index into the fixed 50-slot table, so an entry with an id
            // outside 0 to 49 gets no terrain here.
            if (e->id < 0 || e->id >= static_cast<int>(_idToTerrain.size())) continue;
            Node* n = scene.CreateNode(NodeNameOf(e->name), _layerGO);
            auto* t = n->AddBehaviour<RoundTerrain>();
            // On the boss band its ground is the boss's body: solid, so that
            // the friendly missiles launched at it strike it.
            t->Initialize(_grid, e->id, isBoss && e->id == Entities::BOSS_GROUND);
            t->SetOpenEdges(seams.below, seams.above);
            _idToTerrain[static_cast<size_t>(e->id)] = t;
        }
    }
    // Collects the filled slots in ascending id order, so regeneration needs no null checks.
    for (RoundTerrain* t : _idToTerrain)
        if (t) _terrains.push_back(t);
    _multiEntity.assign(static_cast<size_t>(_width) * _height, nullptr);

    if (source.ids) {
        const Grid& src = *source.ids;
        // The stored order is the order the cells were made in: replayed in
        // it, a later cell wins over an earlier object, as in the editor.
        _replaying = true;
        for (int x = 0; x < _width; ++x) {
            for (int y = 0; y < _height; ++y) {
                int id = src(x, y);
                // Cells with ids the entity table does not know are skipped and stay 0 in the
                // working grid. They are not added to the lost objects.
                if (id == 0 || !Entities::entities || !Entities::entities->Exists(id)) continue;
                _replayCell = {x, y};
                // Size 0 without centring makes the stored cell the anchor again, which matches
                // how objects are written to the grid.
                _Set(x, y, id, 0, false, Shape::SQUARE, false);
                if (id == Entities::START) {
                    // The placement may have been blocked or moved out of bounds, so the start is
                    // recorded only when its object really stands at this cell. The finish needs
                    // no such step, because adding it calls _SetupFinish.
                    if (const MultiTile* t = MultiTileAt(x, y);
                        t && t->entityId == Entities::START) {
                        _startX = x;
                        _startY = y;
                        Node* n = t->go.get();
                        startPositionable = n ? n->GetBehaviour<Positionable>() : nullptr;
                    }
                }
            }
        }
    }
    // From here on, removed objects are ordinary edits and are no longer recorded as lost.
    _replaying = false;
    // Only a stored file the editor did not write loses objects; say which.
    for (const LostObject& lost : _lost)
        Log::Warning("Course layer: lost the stored " +
                     DescribeLostObject(lost, *Entities::entities));
    // The replay touched cells all over the layer. The full regeneration that follows covers them,
    // so the box is dropped.
    _touched = false;
    Regenerate();

    auto connect = [](IClickable* b, std::function<void()> f) {
        if (b) b->SetOnClick(std::move(f));
    };
    // The markers are movable only on a ground layer that has both of them. The start moves
    // horizontally, so its vertical buttons are hidden; in the other case the controls are
    // destroyed and their pointers nulled so that nothing uses them later.
    if (isGround && startPositionable && finishPositionable && startPositionable->control) {
        PositionControl* c = startPositionable->control;
        connect(c->leftButton, [this] { HandleStartLeftClick(); });
        connect(c->rightButton, [this] { HandleStartRightClick(); });
        if (c->upButton) c->upButton->buttonNode().SetActive(false);
        if (c->downButton) c->downButton->buttonNode().SetActive(false);
        ResetFinishButtons();
    } else {
        for (Positionable* p : {startPositionable.get(), finishPositionable.get()})
            if (p && p->control) {
                p->control->node().Destroy();
                p->control = nullptr;
            }
    }
}

CourseLayer::~CourseLayer() = default;

// Returns 0 for a cell that an object covers away from its anchor; MultiTileAt finds the object
// there.
int CourseLayer::Get(int x, int y) const {
    return _grid->Get(x, y);
}

// With a clear edge, two columns at each side and one row at top and bottom are closed to the
// brush. A 10 by 10 layer then accepts x from 2 to 7 and y from 1 to 8.
bool CourseLayer::IsInBound(int x, int y) const {
    if (_clearEdge) return x >= 2 && x < _width - 2 && y >= 1 && y < _height - 1;
    return x >= 0 && x < _width && y >= 0 && y < _height;
}

// Both limits are inclusive. An object counts once whatever its size, since one cell holds its id.
int CourseLayer::CountEntity(int minId, int maxId) const {
    int n = 0;
    for (int32_t id : _grid->cells()) n += id >= minId && id <= maxId;
    return n;
}

CourseLayerModel CourseLayer::Copy() const {
    return CourseLayerModel(*_layer.ids);
}

RoundTerrain* CourseLayer::terrain(int id) const {
    return id >= 0 && id < static_cast<int>(_idToTerrain.size()) ? _idToTerrain[id] : nullptr;
}

const MultiTile* CourseLayer::MultiTileAt(int x, int y) const {
    if (!_grid->Contains(x, y)) return nullptr;
    // The table is laid out column by column: with a height of 30, cell (2, 5) is entry 2 * 30 + 5
    // = 65.
    return _multiEntity[static_cast<size_t>(x) * _height + y];
}

std::vector<const MultiTile*> CourseLayer::objects() const {
    std::vector<const MultiTile*> out;
    for (auto& t : _tiles) out.push_back(t.get());
    return out;
}

void CourseLayer::Footprint(const PrefabEntityInfo& entry, int& width, int& height) {
    ObjectFootprint(entry, width, height);
}

// Grows a bounding box around the changed cells. The first cell after a reset starts the box, so
// stale corners from an earlier edit never count.
void CourseLayer::Touch(int x, int y) {
    if (!_touched) {
        _touchX0 = _touchX1 = x;
        _touchY0 = _touchY1 = y;
        _touched = true;
        return;
    }
    _touchX0 = std::min(_touchX0, x);
    _touchX1 = std::max(_touchX1, x);
    _touchY0 = std::min(_touchY0, y);
    _touchY1 = std::max(_touchY1, y);
}

void CourseLayer::RegenerateTouched(std::vector<Point> points, int changeId) {
    // The named points first, then a point in every further section that a
    // changed cell (or its neighbour) lies in: a footprint or a moved start can
    // reach past the named points, and those sections must not keep cells that
    // are gone.
    if (_touched) {
        const int sw = RoundTerrain::SECTION_WIDTH, sh = RoundTerrain::SECTION_HEIGHT;
        // The box grows by one cell for the neighbours and is clamped to the grid, which also
        // keeps the section divisions below free of negative values.
        int x0 = std::max(0, _touchX0 - 1), x1 = std::min(_width - 1, _touchX1 + 1);
        int y0 = std::max(0, _touchY0 - 1), y1 = std::min(_height - 1, _touchY1 + 1);
        for (int sx = x0 / sw; sx <= x1 / sw; ++sx)
            for (int sy = y0 / sh; sy <= y1 / sh; ++sy) points.push_back({sx * sw, sy * sh});
    }
    _touched = false;
    for (RoundTerrain* t : _terrains) t->Regenerate(points, changeId);
}

// While regeneration is paused the touched box is kept, so that successive edits add up until
// ResumeRegeneration. Otherwise each call starts a fresh box and regenerates at once, passing the
// entity id as the change id.
void CourseLayer::Set(int x, int y, int entityId, int size, bool center, Shape shape,
                      bool replace) {
    if (_enableRegeneration) _touched = false;
    _Set(x, y, entityId, size, center, shape, replace);
    if (!_enableRegeneration) return;
    // The named points are the corners one cell outside the brush. At (10, 10) with size 1 the
    // brush covers 9 to 11 and the corners lie at 8 and 12.
    int s = size + 1;
    RegenerateTouched({{x - s, y - s}, {x - s, y + s}, {x + s, y - s}, {x + s, y + s}}, entityId);
}

void CourseLayer::Clear(int x, int y, int size, Shape shape) {
    if (_enableRegeneration) _touched = false;
    _Brush(x, y, size, shape, nullptr, false);
    if (!_enableRegeneration) return;
    int s = size + 1;
    RegenerateTouched({{x - s, y - s}, {x - s, y + s}, {x + s, y - s}, {x + s, y + s}},
                      kClearedChange);
}

void CourseLayer::Regenerate() {
    RoundTerrain::RegenerateAll(_terrains);
}

// A second call while already paused keeps the cells collected so far.
void CourseLayer::PauseRegeneration() {
    if (_enableRegeneration) _touched = false;
    _enableRegeneration = false;
}

void CourseLayer::ResumeRegeneration() {
    if (_enableRegeneration) return;
    _enableRegeneration = true;
    if (_touched) RegenerateTouched({}, kClearedChange);
}

// Terrain goes to the brush; an object is tiled over the square in steps of its footprint. Shape
// and replace have no effect on objects.
void CourseLayer::_Set(int x, int y, int entityId, int size, bool center, Shape shape,
                       bool replace) {
    const EntityInfo* e = Entry(entityId);
    if (e && e->Kind() == EntityKind::TERRAIN) {
        _Brush(x, y, size, shape, static_cast<const TerrainEntityInfo*>(e), replace);
        return;
    }
    if (!e || e->Kind() != EntityKind::PREFAB) {
        Log::Error("Not implemented");
        return;
    }
    const auto& entry = static_cast<const PrefabEntityInfo&>(*e);
    int fw = 0, fh = 0;
    Footprint(entry, fw, fh);
    if (fw <= 0 || fh <= 0) return;
    // Centring applies to a single object only. A footprint 3 wide set at x = 10 gets its anchor
    // at 9 and covers 9 to 11.
    int ox = size == 0 && center ? fw / 2 : 0;
    int oy = size == 0 && center ? fh / 2 : 0;
    // The last object can reach past the square: with x = 10, size 2 and a width of 2, anchors
    // fall at 8, 10 and 12, and the last one covers 12 and 13.
    for (int cx = x - size; cx <= x + size; cx += fw) {
        for (int cy = y - size; cy <= y + size; cy += fh) {
            int ax = cx - ox, ay = cy - oy;
            if (ax < 0 || ay < 0 || ax + fw > _width || ay + fh > _height) {
                if (_replaying)
                    _lost.push_back({entityId, {ax, ay}, LostObject::Cause::OUTSIDE, {ax, ay}});
                return;
            }
            Node* n = _layerGO->scene().Instantiate(entry.prefab, _layerGO);
            if (!entry.prefab) n->name = NodeNameOf(entry.name);
            // The node sits at the middle of its footprint: anchor 4 with width 3 gives 5.5.
            n->localPosition = {ax + fw / 2.0f, ay + fh / 2.0f, 0};
            // A template facing +y, turned by 45 degrees per direction step.
            n->localRotation += 45.0f * entry.direction;
            if (auto* cb = n->GetBehaviour<CourseBehaviour>()) cb->isBoss = _isBoss;
            // The node exists before its cells are known to be free, so a refused placement has to
            // destroy it here.
            if (!_AddGroundMultiEntity(ax, ay, fw, fh, entityId, n)) {
                n->Destroy();
                if (_replaying)
                    _lost.push_back({entityId, {ax, ay}, LostObject::Cause::BLOCKED, _blockedAt});
            }
        }
    }
}

// Clears each cell of the brush and then writes the terrain id. A null entry makes it an eraser.
// Cells outside the bounds are skipped one by one, so a brush may overlap the border.
void CourseLayer::_Brush(int x, int y, int size, Shape shape, const TerrainEntityInfo* entry,
                         bool replace) {
    for (int i = x - size; i <= x + size; ++i) {
        for (int j = y - size; j <= y + size; ++j) {
            if (!IsInBound(i, j)) continue;
            if (shape == Shape::CIRCLE) {
                double dx = i - x, dy = j - y;
                // The extra half cell rounds the circle. With size 2 the limit is 2.5, so offset
                // (2, 1) at about 2.24 is painted and (2, 2) at about 2.83 is not.
                if (std::sqrt(dx * dx + dy * dy) > size + 0.5) continue;
            }
            // Replacing repaints cells that already hold an id. The covered cells of an object
            // beyond its anchor hold 0 and are skipped.
            if (replace && (*_grid)(i, j) == 0) continue;
            if (_Clear(i, j) && entry) {
                (*_grid)(i, j) = entry->id;
                Touch(i, j);
            }
        }
    }
}

// Empties one cell and returns false when it lies outside the grid or may not be erased. Hitting
// any cell of an object removes the whole object.
bool CourseLayer::_Clear(int x, int y) {
    if (!_grid->Contains(x, y)) return false;
    MultiTile* tile = _multiEntity[static_cast<size_t>(x) * _height + y];
    // Both checks are needed: the id protects terrain and anchors, while the removable flag
    // protects the rest of a footprint, whose cells read 0.
    if (!ALLOW_FORCE_REMOVE) {
        const EntityInfo* e = Entry((*_grid)(x, y));
        if (e && !e->editable) return false;
        if (tile && !tile->removable) return false;
    }
    if (tile) {
        if (_replaying)
            _lost.push_back(
                {tile->entityId, {tile->x, tile->y}, LostObject::Cause::COVERED, _replayCell});
        // The node must be destroyed before the next call, which frees the tile that refers to it.
        if (Node* n = tile->go.get()) n->Destroy();
        _RemoveGroundMultiEntity(x, y);
    }
    if ((*_grid)(x, y) != 0) Touch(x, y);
    (*_grid)(x, y) = 0;
    return true;
}

// Clears the footprint and registers the object there. When a cell refuses, _blockedAt names it
// and nothing is registered, but cells cleared before it stay empty. The caller keeps
// responsibility for the node on failure.
bool CourseLayer::_AddGroundMultiEntity(int x, int y, int width, int height, int entityId,
                                        Node* node) {
    if (x < 0 || y < 0 || x + width > _width || y + height > _height) return false;
    for (int i = x; i < x + width; ++i)
        for (int j = y; j < y + height; ++j)
            if (!_Clear(i, j)) {
                _blockedAt = {i, j};
                return false;
            }
    auto tile = std::make_unique<MultiTile>();
    const EntityInfo* e = Entry(entityId);
    tile->go = Ref<Node>(node);
    tile->removable = e ? e->editable : true;
    tile->x = x;
    tile->y = y;
    tile->width = width;
    tile->height = height;
    tile->entityId = entityId;
    (*_grid)(x, y) = entityId;
    Touch(x, y);
    // The cells hold plain pointers while _tiles owns the object. Moving the unique_ptr afterwards
    // leaves the address unchanged.
    for (int i = x; i < x + width; ++i)
        for (int j = y; j < y + height; ++j)
            _multiEntity[static_cast<size_t>(i) * _height + j] = tile.get();
    _tiles.push_back(std::move(tile));
    // Comes last because _SetupFinish looks the object up through the cell table filled above.
    if (entityId == Entities::FINISH) _SetupFinish(x, y);
    return true;
}

// Unregisters the object covering a cell and frees its MultiTile, but leaves the node alone.
// _Clear destroys the node beforehand, whereas _Step reuses it at the next position.
void CourseLayer::_RemoveGroundMultiEntity(int x, int y) {
    if (!_grid->Contains(x, y)) return;
    MultiTile* tile = _multiEntity[static_cast<size_t>(x) * _height + y];
    if (!tile) return;
    (*_grid)(tile->x, tile->y) = 0;
    Touch(tile->x, tile->y);
    for (int i = tile->x; i < tile->x + tile->width; ++i)
        for (int j = tile->y; j < tile->y + tile->height; ++j)
            if (_multiEntity[static_cast<size_t>(i) * _height + j] == tile)
                _multiEntity[static_cast<size_t>(i) * _height + j] = nullptr;
    std::erase_if(_tiles, [&](const std::unique_ptr<MultiTile>& t) { return t.get() == tile; });
}

void CourseLayer::_SetupFinish(int x, int y) {
    // A standing finish keeps its role, so a second one is ignored. Re-adding the finish during a
    // move also stops here, which is why _Step updates the anchor itself.
    if (Live(finishPositionable)) return;
    const MultiTile* t = MultiTileAt(x, y);
    Node* n = t ? t->go.get() : nullptr;
    Positionable* p = n ? n->GetBehaviour<Positionable>() : nullptr;
    if (!p) return;
    _finishX = x;
    _finishY = y;
    finishPositionable = p;
    if (PositionControl* c = p->control) {
        auto connect = [](IClickable* b, std::function<void()> f) {
            if (b) b->SetOnClick(std::move(f));
        };
        // The handlers capture this layer and are valid only while it exists.
        connect(c->leftButton, [this] { HandleFinishLeftClick(); });
        connect(c->downButton, [this] { HandleFinishDownClick(); });
        connect(c->rightButton, [this] { HandleFinishRightClick(); });
        connect(c->upButton, [this] { HandleFinishUpClick(); });
    }
}

// Shows each button only while there is room for a step on that side. With a width of 100, left
// shows from x = 17 and right up to x = 83.
void CourseLayer::ResetStartButtons() {
    Positionable* p = Live(startPositionable);
    if (!p || !p->control) return;
    PositionControl* c = p->control;
    if (c->leftButton) c->leftButton->buttonNode().SetActive(_startX > X_STEP);
    if (c->rightButton) c->rightButton->buttonNode().SetActive(_startX < _width - X_STEP);
}

void CourseLayer::ResetFinishButtons() {
    Positionable* p = Live(finishPositionable);
    if (!p || !p->control) return;
    PositionControl* c = p->control;
    if (c->leftButton) c->leftButton->buttonNode().SetActive(_finishX > X_STEP);
    if (c->rightButton) c->rightButton->buttonNode().SetActive(_finishX < _width - X_STEP);
    if (c->downButton) c->downButton->buttonNode().SetActive(_finishY > 2 * Y_STEP);
    if (c->upButton) c->upButton->buttonNode().SetActive(_finishY < _height - Y_STEP);
}

void CourseLayer::_RegenerateGround(const std::vector<Point>& points, int changeId) {
    RegenerateTouched(points, changeId);
}

void CourseLayer::HandleStartLeftClick() {
    HandleMove(Move::START_LEFT);
}
void CourseLayer::HandleStartRightClick() {
    HandleMove(Move::START_RIGHT);
}
void CourseLayer::HandleFinishLeftClick() {
    HandleMove(Move::FINISH_LEFT);
}
void CourseLayer::HandleFinishRightClick() {
    HandleMove(Move::FINISH_RIGHT);
}
void CourseLayer::HandleFinishDownClick() {
    HandleMove(Move::FINISH_DOWN);
}
void CourseLayer::HandleFinishUpClick() {
    HandleMove(Move::FINISH_UP);
}

// Moves a marker by up to 16 columns or 30 rows, one cell at a time, so that everything along the
// path is cleared. The first refused step ends the move, and the distance covered until then is
// kept.
void CourseLayer::HandleMove(Move move) {
    const bool start = move == Move::START_LEFT || move == Move::START_RIGHT;
    const bool vertical = move == Move::FINISH_DOWN || move == Move::FINISH_UP;
    _touched = false;
    Point old = start ? Point{_startX, _startY} : Point{_finishX, _finishY};
    int steps = vertical ? Y_STEP : X_STEP;
    for (int i = 0; i < steps; ++i)
        if (!_Step(move)) break;
    Point now = start ? Point{_startX, _startY} : Point{_finishX, _finishY};
    if (start)
        ResetStartButtons();
    else
        ResetFinishButtons();
    if (vertical)
        _RegenerateGround({old, {(old.x + now.x) / 2, (old.y + now.y) / 2}, now}, kMovedChange);
    else
        _RegenerateGround({old, now, now}, kMovedChange);
}

bool CourseLayer::_Step(Move move) {
    const bool start = move == Move::START_LEFT || move == Move::START_RIGHT;
    // References, so that the update at the end of the step changes the stored anchor of the
    // chosen marker.
    int& ax = start ? _startX : _finishX;
    int& ay = start ? _startY : _finishY;
    const int id = start ? Entities::START : Entities::FINISH;
    const MultiTile* tile = MultiTileAt(ax, ay);
    // The marker may have been erased or replaced since its last move; then there is nothing to
    // move.
    if (!tile || tile->entityId != id) return false;
    const int fw = tile->width, fh = tile->height;
    int dx = 0, dy = 0;
    switch (move) {
        case Move::START_LEFT:
        case Move::FINISH_LEFT:
            if (ax <= 0) return false;
            dx = -1;
            break;
        case Move::START_RIGHT:
        case Move::FINISH_RIGHT:
            if (ax >= _width - fw) return false;
            dx = 1;
            break;
        case Move::FINISH_DOWN:
            if (ay <= 0) return false;
            dy = -1;
            break;
        case Move::FINISH_UP:
            if (ay >= _height - fh) return false;
            dy = 1;
            break;
    }
    // The row or column the footprint moves into.
    if (dx != 0) {
        // With the anchor at 10 and a width of 3, the footprint covers 10 to 12, so a left step
        // clears column 9 and a right step column 13.
        int col = dx < 0 ? ax - 1 : ax + fw;
        for (int j = ay; j < ay + fh; ++j) _Clear(col, j);
    } else {
        int row = dy < 0 ? ay - 1 : ay + fh;
        for (int i = ax; i < ax + fw; ++i) _Clear(i, row);
    }
    // The node, like the width and height above, must be read before the removal, which frees the
    // tile. The old footprint has to go first, because the new one overlaps it and adding would
    // otherwise clear the marker and destroy its node.
    Node* node = tile->go.get();
    _RemoveGroundMultiEntity(ax, ay);
    if (!_AddGroundMultiEntity(ax + dx, ay + dy, fw, fh, id, node)) {
        // Something the player may not erase is in the way: stay put.
        _AddGroundMultiEntity(ax, ay, fw, fh, id, node);
        return false;
    }
    // The anchor changes only after the placement succeeded, so it keeps matching the grid when a
    // step is refused.
    ax += dx;
    ay += dy;
    if (node) node->localPosition = {ax + fw / 2.0f, ay + fh / 2.0f, node->localPosition.z};
    return true;
}

}  // namespace dg
