#pragma once
#include <string>

#include "course/entity_layer.h"
#include "course/material_ref.h"
#include "platform/color.h"
#include "platform/template.h"

namespace dg {

enum class EntityKind { TERRAIN, PREFAB, RAIL, RAIL_CLAMP };

// What one grid value means. Entries are built once by Entities::Initialize.
class EntityInfo {
  public:
    virtual ~EntityInfo() = default;
    virtual EntityKind Kind() const = 0;

    bool IsCornerDirection() const { return direction % 2 == 1; }
    bool IsVerticalDirection() const { return direction == 0 || direction == 4; }

    int id = 0;
    int order = 50;
    std::string name;
    Color color{0, 0, 0, 0};  // transparent: no fill colour
    Color borderColor{0, 0, 0, 0};
    bool enableSize = false;
    bool enableDirection = false;
    bool editable = true;
    EntityLayer layer = EntityLayer::GROUND;
    int direction = 0;
    SpriteRef icon;
    Color iconColor{1, 1, 1, 1};
};

// Cells painted with a brush and drawn as rounded terrain.
class TerrainEntityInfo : public EntityInfo {
  public:
    EntityKind Kind() const override { return EntityKind::TERRAIN; }

    SpriteRef sprite;
    MaterialRef material;
    std::string tag;
    bool triangleCorner = false;
    bool border = false;
};

// Objects built from a template; stored once at their lowest-left cell.
class PrefabEntityInfo : public EntityInfo {
  public:
    EntityKind Kind() const override { return EntityKind::PREFAB; }

    Template prefab;
    int width = 0;
    int height = 0;
    int categoryId = 0;  // first id of a directed family, else the entry's own id
    int max = 0;         // cap per course for the family; 0: no cap
};

class RailEntityInfo : public EntityInfo {
  public:
    EntityKind Kind() const override { return EntityKind::RAIL; }
    Template prefab;
};

class RailClampEntityInfo : public EntityInfo {
  public:
    EntityKind Kind() const override { return EntityKind::RAIL_CLAMP; }
    Template prefab;
};

}  // namespace dg
