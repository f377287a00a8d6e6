#pragma once
#include <vector>

namespace dg {

class Entities;
class EntityInfo;

// The entries the editor's palette offers: every editable entry, one per
// directed family (its direction-0 entry), by `order`, ties by id.
std::vector<const EntityInfo*> PlaceableEntities(const Entities& entities);

}  // namespace dg
