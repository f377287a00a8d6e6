/*
 * Turns a grid of cell ids into drawn and collidable meshes, one terrain object per id, cut into
 * sections that get a node when they are first needed. Initialize comes first and fixes the grid,
 * the id and the section table; the regenerate calls then choose sections and pass them to
 * _Regenerate, which makes the missing ones. A section builds its fill through TerrainMeshBuilder
 * and gives that one mesh to both renderer and collider, then adds the rim and the seam cells,
 * which are drawing only. Changing the open edges redoes just that second half.
 */
#include "course/round_terrain.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "course/direction_provider.h"
#include "course/entities.h"
#include "course/layer_tags.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/textures.h"
#include "platform/scene.h"

namespace dg {

namespace {

// Null means no entity table yet, an unknown id or an entity of another kind; callers then fall
// back to default colour, material and direction. The kind test is what makes the downcast valid.
const TerrainEntityInfo* TerrainEntry(int id) {
    if (!Entities::entities) return nullptr;
    const EntityInfo* e = Entities::entities->Get(id);
    return e && e->Kind() == EntityKind::TERRAIN ? static_cast<const TerrainEntityInfo*>(e)
                                                 : nullptr;
}

MeshRenderer* AddRenderer(Node& n, std::shared_ptr<Mesh> mesh, const std::string& shader,
                          Color tint, const SpriteRef& sprite) {
    auto* r = n.AddBehaviour<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = std::make_shared<Material>(shader.empty() ? std::string("sprite") : shader);
    // The renderer multiplies the material's colour into the vertex colours:
    // the tint goes in once, or every surface comes out darker than its colour.
    r->color = tint;
    r->texture = sprite.empty() ? 0 : Textures::Load(sprite.name);
    // Fill UVs are cell positions divided by four, so they pass 1 from the fifth cell on: the
    // texture has to repeat.
    r->repeat = true;
    r->SetSortingLayer("Terrain");
    return r;
}

}  // namespace

// Pairs with the increments in Initialize: one for the fill and one for the rim of each section. A
// rebuild that swaps a mesh leaves the count alone, and the seam mesh is not counted.
RoundTerrainSection::~RoundTerrainSection() {
    if (_mesh) --_liveMeshes;
    if (_borderMesh) --_liveMeshes;
}

void RoundTerrainSection::Initialize(int x, int y, int width, int height, const Grid* ids, int id) {
    const TerrainEntityInfo* entry = TerrainEntry(id);
    _x = x;
    _y = y;
    _sectionWidth = width;
    _sectionHeight = height;
    _ids = ids;
    _id = id;
    _border = entry && entry->border;
    // A rim follows round inner corners, so a kind with a border gives up the cut ones.
    _triangleCorner = entry && entry->triangleCorner && !_border;
    _wall = id == Entities::WALL;
    _style = {id, _triangleCorner, _wall,
              Direction::GetQuaternion(entry && entry->enableDirection ? entry->direction : 0)};

    _mesh = std::make_shared<Mesh>();
    ++_liveMeshes;
    _renderer = AddRenderer(node(), _mesh, entry ? entry->material.name : "",
                            entry ? entry->color : Color{}, entry ? entry->sprite : SpriteRef{});
    // The collider keeps the cells' own triangles; the drawing gets them
    // joined into long rectangles, the same picture in far fewer triangles.
    _renderer->joinRectangles = true;
    _meshCollider = node().AddBehaviour<MeshCollider>();
    _meshCollider->mesh = _mesh;
    _meshCollider->blocking = _wall;

    if (_border) {
        Node* rim = scene().CreateNode("Border", &node());
        rim->localPosition = {0, 0, -0.001f};
        _borderMesh = std::make_shared<Mesh>();
        ++_liveMeshes;
        // _border is true only when an entry was found, so entry needs no test here.
        _borderRenderer = AddRenderer(*rim, _borderMesh, "", entry->borderColor, entry->sprite);
    }
    node().AddBehaviour<DirectionProvider>()->SetDirection(entry ? entry->direction : 0);
    if (entry && !entry->tag.empty()) node().tag = entry->tag;
}

void RoundTerrainSection::SetOpenEdges(bool below, bool above) {
    _openBelow = below;
    _openAbove = above;
}

int RoundTerrainSection::SeamRow(bool above) const {
    // The grid's outermost rows are the layer's cleared margin: the seam is
    // the first and last row that may hold terrain.
    if (!_ids || !(above ? _openAbove : _openBelow)) return -1;
    // A grid 40 rows high has its seams at rows 1 and 38, which fall in the first and second
    // sections of a column.
    return above ? _ids->Height() - 2 : 1;
}

bool RoundTerrainSection::onOpenEdge() const {
    // Only cells on a seam row read past it.
    auto holds = [&](int row) { return row >= _y && row < _y + _sectionHeight; };
    int below = SeamRow(false), above = SeamRow(true);
    return (below >= 0 && holds(below)) || (above >= 0 && holds(above));
}

void RoundTerrainSection::Regenerate(int changeId) {
    // An empty section can gain triangles only from new cells of its own id, so an edit that
    // placed another id is skipped. A section that has triangles is rebuilt for each edit, as any
    // id may have replaced its cells.
    if (_isEmpty && changeId != -1 && changeId != _id) return;
    if (!_ids || !_mesh) return;
    ++_buildCount;
    // A mesh this section owns alone is handed back to be refilled in place. A shared one may be
    // in use by the cache and other sections, so null is passed and another mesh comes back.
    BuiltMesh fill = TerrainMeshBuilder(*_ids, _style)
                         .Terrain(_x, _y, _sectionWidth, _sectionHeight,
                                  TerrainMeshCache::Current(), _meshShared ? nullptr : _mesh);
    _mesh = std::move(fill.mesh);
    _meshShared = fill.shared;
    _renderer->mesh = _mesh;
    _renderer->MeshChanged();
    _meshCollider->mesh = _mesh;
    // The index comes only with a mesh from a cache and is null otherwise; sections that share the
    // mesh share it too. Mesh and index are both set before Refresh.
    _meshCollider->ShareIndex(std::move(fill.index));
    _meshCollider->Refresh();
    _isEmpty = _mesh->vertices.empty();
    RegenerateShown();
}

// The node is made once and kept, so closing a seam is done by passing an empty mesh rather than
// by removing anything.
void RoundTerrainSection::SetSeamMesh(std::shared_ptr<Mesh> mesh) {
    _seamMesh = std::move(mesh);
    if (!_seamRenderer) {
        const TerrainEntityInfo* entry = TerrainEntry(_id);
        Node* seam = scene().CreateNode("Seam", &node());
        seam->localPosition = {0, 0, -0.0005f};  // over the fill, under the rim
        _seamRenderer =
            AddRenderer(*seam, _seamMesh, entry ? entry->material.name : "",
                        entry ? entry->color : Color{}, entry ? entry->sprite : SpriteRef{});
    }
    _seamRenderer->mesh = _seamMesh;
}

void RoundTerrainSection::RegenerateShown() {
    if (!_ids || !_mesh) return;
    TerrainMeshCache* cache = TerrainMeshCache::Current();
    // The seams go into a copy: _style stays as Initialize set it, so the mesh for the collider is
    // not built with them.
    TerrainMeshStyle style = _style;
    style.seamBelow = SeamRow(false);
    style.seamAbove = SeamRow(true);
    TerrainMeshBuilder builder(*_ids, style);
    if (_border) {
        BuiltMesh rim = builder.Rim(_x, _y, _sectionWidth, _sectionHeight, cache,
                                    _borderShared ? nullptr : _borderMesh);
        _borderMesh = std::move(rim.mesh);
        _borderShared = rim.shared;
        _borderRenderer->mesh = _borderMesh;
    }
    if (!onOpenEdge()) {
        if (_seamMesh) SetSeamMesh(std::make_shared<Mesh>());
        return;
    }
    // Along a seam the terrain runs on into the next band. Read that way, a
    // seam row's cells only gain cover (square ends for rounds, filled inner
    // corners), so they are drawn over the mesh, which stays the collider
    // with the outline every course has. The rim above is rebuilt whole: its
    // band across the seam must go.
    std::shared_ptr<Mesh> seam;
    for (int r : {style.seamBelow, style.seamAbove}) {
        if (r < _y || r >= _y + _sectionHeight) continue;
        std::shared_ptr<Mesh> row = builder.Terrain(_x, r, _sectionWidth, 1, cache, nullptr).mesh;
        if (!seam) {
            seam = std::move(row);
            continue;
        }
        // Both seams in one section: the rows go into a mesh of its own.
        auto both = std::make_shared<Mesh>(*seam);
        // A grid 20 rows high comes here with rows 1 and 18. The copy above is needed because a
        // mesh held by a cache must not be extended. The second row's indices count from its own
        // first vertex, so after 40 vertices of the first row its index 3 becomes 43.
        const auto base = static_cast<uint32_t>(both->vertices.size());
        both->vertices.insert(both->vertices.end(), row->vertices.begin(), row->vertices.end());
        both->uv.insert(both->uv.end(), row->uv.begin(), row->uv.end());
        for (uint32_t t : row->triangles) both->triangles.push_back(base + t);
        seam = std::move(both);
    }
    SetSeamMesh(seam ? std::move(seam) : std::make_shared<Mesh>());
}

void RoundTerrain::Initialize(const Grid* ids, int id, bool solid) {
    _ids = ids;
    _id = id;
    _solid = solid;
    _xSectionCount = ids ? ids->Width() / SECTION_WIDTH : 0;
    _ySectionCount = ids ? ids->Height() / SECTION_HEIGHT : 0;
    _sections.assign(static_cast<size_t>(_xSectionCount) * _ySectionCount, nullptr);
}

// Sections are stored column by column: with three rows of sections, (2, 1) is at 2 * 3 + 1 = 7.
// Null stands both for a place outside the table and for a section not made yet.
RoundTerrainSection* RoundTerrain::GetSection(int sx, int sy) const {
    if (sx < 0 || sy < 0 || sx >= _xSectionCount || sy >= _ySectionCount) return nullptr;
    return _sections[static_cast<size_t>(sx) * _ySectionCount + sy];
}

std::vector<RoundTerrainSection*> RoundTerrain::sections() const {
    std::vector<RoundTerrainSection*> out;
    for (RoundTerrainSection* s : _sections)
        if (s) out.push_back(s);
    return out;
}

// Does no range check, so callers pass indices inside the table. A missing section is made only
// for a full rebuild or an edit with this terrain's id, since other edits cannot give it cells.
void RoundTerrain::_Regenerate(int sx, int sy, int changeId) {
    RoundTerrainSection*& slot = _sections[static_cast<size_t>(sx) * _ySectionCount + sy];
    if (!slot && (changeId == -1 || changeId == _id)) {
        const TerrainEntityInfo* entry = TerrainEntry(_id);
        Node* n =
            scene().CreateNode("X=" + std::to_string(sx) + " Y=" + std::to_string(sy), &node());
        n->localPosition = {0, 0, entry && entry->triangleCorner ? 0.0f : -0.05f};
        const char* layer = _id == Entities::WALL          ? LayerTags::WALL_LAYER
                            : _id == Entities::BOSS_GROUND ? LayerTags::BOSS_LAYER
                                                           : LayerTags::TERRAIN_LAYER;
        n->layer = Layers::Get(layer);
        slot = n->AddBehaviour<RoundTerrainSection>();
        slot->Initialize(sx * SECTION_WIDTH, sy * SECTION_HEIGHT, SECTION_WIDTH, SECTION_HEIGHT,
                         _ids, _id);
        // Has to follow Initialize, which sets blocking from the wall id alone.
        if (_solid) slot->collider()->blocking = true;
        // Set before the first build so that it already includes the seam.
        slot->SetOpenEdges(_openBelow, _openAbove);
    }
    if (slot) slot->Regenerate(changeId);
}

void RoundTerrain::Regenerate() {
    if (!_ids) return;
    const int h = _ids->Height();
    for (int sx = 0; sx < _xSectionCount; ++sx) {
        for (int sy = 0; sy < _ySectionCount; ++sy) {
            // A section that exists is rebuilt without a scan, even if its last cell is gone, so
            // that its old mesh is emptied.
            bool any = GetSection(sx, sy) != nullptr;
            for (int x = sx * SECTION_WIDTH; !any && x < (sx + 1) * SECTION_WIDTH; ++x) {
                const int32_t* column = _ids->data() + static_cast<size_t>(x) * h;
                for (int y = sy * SECTION_HEIGHT; y < (sy + 1) * SECTION_HEIGHT; ++y)
                    if (column[y] == _id) {
                        any = true;
                        break;
                    }
            }
            if (any) _Regenerate(sx, sy, -1);
        }
    }
}

void RoundTerrain::RegenerateAll(const std::vector<RoundTerrain*>& terrains) {
    if (terrains.empty()) return;
    const Grid* ids = terrains.front()->_ids;
    const int xs = terrains.front()->_xSectionCount, ys = terrains.front()->_ySectionCount;
    // Which ids below 256 each section holds, a bit each.
    constexpr int kWords = 4;
    std::vector<uint64_t> held(static_cast<size_t>(xs) * ys * kWords, 0);
    if (ids) {
        const int h = ids->Height();
        for (int x = 0; x < xs * SECTION_WIDTH; ++x) {
            const int32_t* column = ids->data() + static_cast<size_t>(x) * h;
            for (int sy = 0; sy < ys; ++sy) {
                uint64_t* words =
                    held.data() + (static_cast<size_t>(x / SECTION_WIDTH) * ys + sy) * kWords;
                // Runs of one id are the rule: each run sets its bit once.
                uint32_t last = UINT32_MAX;
                for (int y = sy * SECTION_HEIGHT; y < (sy + 1) * SECTION_HEIGHT; ++y) {
                    // A negative id turns into a huge number and fails the range test below. Id 70
                    // sets bit 6 of word 1.
                    const auto id = static_cast<uint32_t>(column[y]);
                    if (id == last) continue;
                    last = id;
                    if (id < 64 * kWords) words[id / 64] |= uint64_t{1} << (id % 64);
                }
            }
        }
    }
    for (RoundTerrain* t : terrains) {
        const auto id = static_cast<uint32_t>(t->_id);
        if (t->_ids != ids || id >= 64 * kWords) {
            t->Regenerate();
            continue;
        }
        for (int sx = 0; sx < xs; ++sx)
            for (int sy = 0; sy < ys; ++sy) {
                size_t at = static_cast<size_t>(sx) * ys + sy;
                if (t->GetSection(sx, sy) || (held[at * kWords + id / 64] >> (id % 64) & 1))
                    t->_Regenerate(sx, sy, -1);
            }
    }
}

// Covers just the sections the points lie in. A caller that edits a cell on a section's edge has
// to list its neighbours too, or the section next door keeps its old outline.
void RoundTerrain::Regenerate(const std::vector<Point>& points, int changeId) {
    std::vector<std::pair<int, int>> keys;
    for (const Point& p : points) {
        // Integer division truncates toward zero, as the cell-to-section map does.
        int sx = p.x / SECTION_WIDTH, sy = p.y / SECTION_HEIGHT;
        if (sx < 0 || sy < 0 || sx >= _xSectionCount || sy >= _ySectionCount) continue;
        if (std::find(keys.begin(), keys.end(), std::pair(sx, sy)) == keys.end())
            keys.emplace_back(sx, sy);
    }
    for (auto [sx, sy] : keys) _Regenerate(sx, sy, changeId);
}

void RoundTerrain::RegenerateArea(int x0, int y0, int x1, int y1, int changeId) {
    if (_xSectionCount == 0 || _ySectionCount == 0 || x1 < x0 || y1 < y0) return;
    // Cells 20 to 25 widen to 19 to 26, so sections 0 and 1 are both rebuilt: column 19 may gain
    // or lose a round corner.
    int sx0 = std::clamp((x0 - 1) / SECTION_WIDTH, 0, _xSectionCount - 1);
    int sx1 = std::clamp((x1 + 1) / SECTION_WIDTH, 0, _xSectionCount - 1);
    int sy0 = std::clamp((y0 - 1) / SECTION_HEIGHT, 0, _ySectionCount - 1);
    int sy1 = std::clamp((y1 + 1) / SECTION_HEIGHT, 0, _ySectionCount - 1);
    // Clamping would turn a rectangle wholly left of or below the grid into section 0. One that
    // ends at -1 still counts, as it borders the first cells.
    if (x1 + 1 < 0 || y1 + 1 < 0) return;
    for (int sx = sx0; sx <= sx1; ++sx)
        for (int sy = sy0; sy <= sy1; ++sy) _Regenerate(sx, sy, changeId);
}

void RoundTerrain::SetOpenEdges(bool below, bool above) {
    _openBelow = below;
    _openAbove = above;
    for (RoundTerrainSection* s : _sections) {
        if (!s) continue;
        // A section that stops being on a seam must be redrawn too, to drop its seam cells and
        // restore its rim.
        bool was = s->onOpenEdge();
        s->SetOpenEdges(below, above);
        // The collider's mesh does not change: only the drawing is rebuilt.
        if (was || s->onOpenEdge()) s->RegenerateShown();
    }
}

}  // namespace dg
