/*
 * Picks the editable entities and sorts them by their order value; terrains and prefabs are listed
 * only in direction 0, so their turned variants don't appear as separate entries.
 */
#include "editor/placeable_entities.h"

#include <algorithm>

#include "course/entities.h"
#include "course/entity_info.h"

namespace dg {

std::vector<const EntityInfo*> PlaceableEntities(const Entities& entities) {
    std::vector<const EntityInfo*> out;
    for (const EntityInfo* info : entities.GetAll()) {
        if (!info->editable) continue;
        const EntityKind kind = info->Kind();
        const bool directedKind = kind == EntityKind::TERRAIN || kind == EntityKind::PREFAB;
        if (directedKind && info->direction != 0) continue;
        out.push_back(info);
    }
    // Stable, so entities with equal order keep their sequence from GetAll.
    std::stable_sort(out.begin(), out.end(),
                     [](const EntityInfo* a, const EntityInfo* b) { return a->order < b->order; });
    return out;
}

}  // namespace dg
