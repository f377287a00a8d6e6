#pragma once
#include <array>
#include <memory>
#include <vector>

#include "course/course_layer_model.h"
#include "course/course_point.h"
#include "course/lost_objects.h"
#include "course/round_terrain_mesh.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace dg {

class Node;
class EntityInfo;
class PrefabEntityInfo;
class TerrainEntityInfo;
class RoundTerrain;
class Positionable;

// One placed object: its node and the cells it covers.
struct MultiTile {
    Ref<Node> go;
    bool removable = true;
    int x = 0, y = 0;           // anchor
    int width = 0, height = 0;  // footprint
    int entityId = 0;
};

// The live form of one layer grid: a working copy of the grid, one rounded
// terrain per terrain kind and one node per placed object. Every edit of the
// ground or above layer goes through it.
class CourseLayer {
  public:
    static constexpr int X_STEP = 16;
    static constexpr int Y_STEP = 30;
    // While true, clearing also removes what the player may not erase.
    static inline bool ALLOW_FORCE_REMOVE = false;

    // A fight band's layer is built with its seams open (see RoundTerrain).
    CourseLayer(Node* parent, Vec2 relativePosition, float z, const CourseLayerModel& source,
                bool isGround, bool clearEdge, bool isBoss, OpenEdges seams = {});
    ~CourseLayer();
    CourseLayer(const CourseLayer&) = delete;
    CourseLayer& operator=(const CourseLayer&) = delete;

    int Get(int x, int y) const;
    bool IsInBound(int x, int y) const;
    int CountEntity(int minId, int maxId) const;
    CourseLayerModel Copy() const;

    void Set(int x, int y, int entityId, int size, bool center, Shape shape, bool replace);
    void Clear(int x, int y, int size, Shape shape);
    void Regenerate();
    // Switches regeneration off, so that a run of edits (a platform's flood
    // fill) collects its changed cells; switching it back on regenerates only
    // the sections those cells touch.
    void PauseRegeneration();
    void ResumeRegeneration();

    void HandleStartLeftClick();
    void HandleStartRightClick();
    void HandleFinishLeftClick();
    void HandleFinishRightClick();
    void HandleFinishDownClick();
    void HandleFinishUpClick();
    void ResetStartButtons();
    void ResetFinishButtons();

    // The footprint of an object entry by its direction.
    static void Footprint(const PrefabEntityInfo& entry, int& width, int& height);

    Node* layerNode() const { return _layerGO; }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<RoundTerrain*>& terrains() const { return _terrains; }
    RoundTerrain* terrain(int id) const;
    // The object covering a cell, or null.
    const MultiTile* MultiTileAt(int x, int y) const;
    // Every placed object, in placement order.
    std::vector<const MultiTile*> objects() const;
    // The stored objects that building the layer could not keep (each is
    // also logged once).
    const std::vector<LostObject>& lostObjects() const { return _lost; }
    Point startAnchor() const { return {_startX, _startY}; }
    Point finishAnchor() const { return {_finishX, _finishY}; }

    // Checked handles: a finish removed in the editor (fight mode toggles it)
    // leaves no dangling pointer, and the next finish takes its place.
    Ref<Positionable> startPositionable;
    Ref<Positionable> finishPositionable;
    bool _enableRegeneration = true;

  private:
    enum class Move { START_LEFT, START_RIGHT, FINISH_LEFT, FINISH_RIGHT, FINISH_DOWN, FINISH_UP };

    void _Set(int x, int y, int entityId, int size, bool center, Shape shape, bool replace);
    void _Brush(int x, int y, int size, Shape shape, const TerrainEntityInfo* entry, bool replace);
    bool _Clear(int x, int y);
    bool _AddGroundMultiEntity(int x, int y, int width, int height, int entityId, Node* node);
    void _RemoveGroundMultiEntity(int x, int y);
    void _SetupFinish(int x, int y);
    void _RegenerateGround(const std::vector<Point>& points, int changeId);
    void HandleMove(Move move);
    bool _Step(Move move);

    // Changed cells of the edit in progress, so regeneration reaches every
    // section they touch.
    void Touch(int x, int y);
    void RegenerateTouched(std::vector<Point> points, int changeId);

    Node* _layerGO = nullptr;
    CourseLayerModel _layer;
    Grid* _grid = nullptr;  // _layer's grid
    std::array<RoundTerrain*, 50> _idToTerrain{};
    std::vector<RoundTerrain*> _terrains;
    std::vector<MultiTile*> _multiEntity;  // per cell, x-major
    std::vector<std::unique_ptr<MultiTile>> _tiles;
    int _startX = 0, _startY = 0, _finishX = 0, _finishY = 0;
    int _width = 0, _height = 0;
    bool _clearEdge = true;
    bool _isBoss = false;
    // While the stored cells are replayed: the cell being replayed, and what
    // it cost.
    bool _replaying = false;
    Point _replayCell;
    std::vector<LostObject> _lost;
    Point _blockedAt;  // the cell that stopped the last failed placement
    bool _touched = false;
    int _touchX0 = 0, _touchY0 = 0, _touchX1 = -1, _touchY1 = -1;
};

}  // namespace dg
