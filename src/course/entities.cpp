/*
 * Builds and serves the catalog that maps an id to its description. Initialize takes the
 * registered table, or a default one, and Build fills its slots: the Add helpers copy authored
 * sprites, colours, materials and templates into new entries, and a last pass stamps ids and
 * categories. The authored members must therefore be complete before Build runs; later changes
 * show only after another Build. The slots own their entries, and lookups hand out plain pointers
 * that another Build makes invalid. Directed kinds take eight consecutive slots, so the id
 * constants and the order of calls in Build depend on each other.
 */
#include "course/entities.h"

#include "course/direction.h"

namespace dg {

// Points to the table without owning it; while it is null, Initialize falls back to the default
// table.
Entities* Entities::entities = nullptr;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
// Stands in as the border colour of terrain whose border flag is false.
constexpr Color kNone{0, 0, 0, 0};

// Each direction of a directed terrain kind is a shade darker, so the eight
// can be told apart in the editor.
Color DarkenedByDirection(Color color, int d) {
    // Direction 0 keeps the full colour, and direction 7 is scaled by 1 - 0.28 = 0.72.
    return color.Scaled(1.0f - 0.04f * d);
}

Color RimOf(Color fill, float k) {
    // Setting alpha last makes the rim opaque whatever the alpha of the scaled fill is.
    return fill.Scaled(k).WithAlpha(1);
}

}  // namespace

void Entities::Register(Entities* table) {
    entities = table;
}

void Entities::Initialize() {
    // Nothing can reach this default table before Build copies its templates, so they are still
    // empty then. A game that needs filled templates registers its own table and fills it before
    // calling Initialize.
    static Entities defaultTable;
    if (!entities) Register(&defaultTable);
    entities->Build();
}

bool Entities::Exists(int id) const {
    // The range tests come first because the index is unchecked, and a negative id cast to size_t
    // would become a huge one.
    return id >= 0 && id < SLOT_COUNT && _entities[static_cast<size_t>(id)] != nullptr;
}

const EntityInfo* Entities::Get(int id) const {
    return Exists(id) ? _entities[static_cast<size_t>(id)].get() : nullptr;
}

std::vector<const EntityInfo*> Entities::GetAll() const {
    std::vector<const EntityInfo*> all;
    for (const auto& entry : _entities) {
        // Empty slots are skipped, so a position in the result is not an id; read the id from the
        // entry.
        if (entry) all.push_back(entry.get());
    }
    return all;
}

TerrainEntityInfo& Entities::AddTerrain(int id, int order, const char* name,
                                        const TerrainLook& look) {
    auto entry = std::make_unique<TerrainEntityInfo>();
    entry->order = order;
    entry->name = name;
    entry->sprite = look.sprite;
    entry->material = look.material;
    // A null tag means that the kind has none and is stored as empty text.
    entry->tag = look.tag ? look.tag : "";
    entry->color = look.color;
    entry->border = look.border;
    entry->borderColor = look.borderColor;
    entry->triangleCorner = look.triangleCorner;
    entry->enableSize = true;
    entry->layer = EntityLayer::GROUND;
    // Taken before the move: the object stays in place when the slot takes ownership, but the
    // local pointer is null afterwards.
    TerrainEntityInfo& ref = *entry;
    // The id is not checked, so it must lie in 0 to 149. An entry already in the slot is destroyed
    // here, which leaves earlier references to it dangling.
    _entities[static_cast<size_t>(id)] = std::move(entry);
    return ref;
}

void Entities::AddDirectedEntity(int id, int order, const char* name, Color color, SpriteRef sprite,
                                 const MaterialRef& material, const char* tag) {
    // Writes the slots id to id + 7, replacing what they held. ACCELERATOR_I, for example, takes 6
    // to 13, and ACCELERATOR_II follows directly at 14.
    for (int d = 0; d < Direction::COUNT; ++d) {
        // Each entry gets its own copy of the material.
        TerrainEntityInfo& entry = AddTerrain(id + d, order, name,
                                              {sprite, MaterialRef(material), tag,
                                               DarkenedByDirection(color, d), false, kNone, false});
        entry.enableDirection = true;
        entry.direction = d;
    }
}

PrefabEntityInfo& Entities::AddPrefab(int id, int order, const char* name, const PrefabLook& look) {
    auto entry = std::make_unique<PrefabEntityInfo>();
    entry->order = order;
    entry->name = name;
    entry->width = look.width;
    entry->height = look.height;
    entry->max = look.cap;
    // The look must point to a template, even an empty one, because it is dereferenced without a
    // test. The entry gets its own copy, so filling the authored slot later does not change it.
    entry->prefab = *look.prefab;
    entry->icon = look.icon;
    entry->iconColor = look.iconColor;
    // The layer for ordinary placed objects; Build moves the few that belong to the ground through
    // the returned reference.
    entry->layer = EntityLayer::ABOVE;
    PrefabEntityInfo& ref = *entry;
    _entities[static_cast<size_t>(id)] = std::move(entry);
    return ref;
}

void Entities::AddDirectedPrefabEntity(int id, int order, const char* name, int cap,
                                       const Template& prefab, int width, int height,
                                       SpriteRef icon, Color iconColor) {
    for (int d = 0; d < Direction::COUNT; ++d) {
        // The look borrows the address of prefab just for this call, as AddPrefab copies the
        // template itself.
        PrefabEntityInfo& entry =
            AddPrefab(id + d, order, name, {width, height, cap, &prefab, icon, iconColor});
        entry.enableDirection = true;
        entry.direction = d;
        // Ties the eight entries to one kind: with ONEWAY at 55, direction 3 has id 58 but
        // category 55. The last pass of Build leaves this value alone because it is not 0.
        entry.categoryId = id;
    }
}

// For the rail and clamp entries, whose types differ. Info must derive from EntityInfo and have a
// prefab and an icon; size and cap are not set here and keep the defaults of Info.
template <class Info>
Info& Entities::AddOneCell(int id, int order, const char* name, EntityLayer layer,
                           const Template& prefab, SpriteRef icon) {
    auto entry = std::make_unique<Info>();
    entry->order = order;
    entry->name = name;
    entry->layer = layer;
    entry->prefab = prefab;
    entry->icon = icon;
    Info& ref = *entry;
    _entities[static_cast<size_t>(id)] = std::move(entry);
    return ref;
}

void Entities::Build() {
    // Starting from empty slots keeps entries of an earlier Build from surviving in ids that this
    // one does not write. It also ends the life of every entry handed out before.
    for (auto& slot : _entities) slot.reset();

    // The order matters: a later write to a slot replaces the earlier one,
    // which is how 105 ends up as the immunity power-up and not a thwomp.
    AddTerrain(BRUSH, 50, "brush", {square, {}, nullptr, Color{0, 0, 0, 0.5f}, false, kNone, false})
        .editable = false;
    AddTerrain(NORMAL_GROUND, 0, "ground",
               {square, {}, nullptr, normalColor, true, normalBorderColor, false});
    AddTerrain(ICE_GROUND, 3, "ice", {square, {}, "ice", iceColor, false, kNone, false});
    AddTerrain(ROCK_GROUND, 2, "rock",
               {square, {}, "rock", rockColor, true, rockBorderColor, false});
    AddDirectedEntity(ACCELERATOR_I, 6, "speed I", accelerationIColor, direction,
                      acceleratorMaterialI, "accelerator_I");
    AddDirectedEntity(ACCELERATOR_II, 7, "speed II", accelerationIIColor, direction,
                      acceleratorMaterialII, "accelerator_II");
    AddTerrain(SLOW_I, 8, "slow I", {slow, slowMaterial, "slow_I", slowIColor, false, kNone, true});
    AddTerrain(SLOW_II, 9, "slow II",
               {slow, slowMaterial, "slow_II", slowIIColor, false, kNone, true});
    AddDirectedEntity(BOOST, 10, "boost", boostColor, direction, boostMaterial, "boost");
    AddTerrain(BOUNCE, 1, "bounce",
               {square, {}, "bounce", bounceColor, true, bounceBorderColor, false});
    // Electricity shares its material: every electric cell pulses together.
    AddTerrain(ELECTRICITY, 4, "electricity",
               {square, electricMaterial, "lock_control", electricityColor, false, kNone, true});
    AddTerrain(OIL, 5, "oil", {square, {}, "lock_speed", oilColor, false, kNone, true});
    PrefabEntityInfo& ephemeralEntry =
        AddPrefab(EPHEMERAL, 23, "ephemeral", {1, 1, 0, &ephemeral, {}, kWhite});
    // Overrides the ABOVE that AddPrefab sets: this kind is built from a template but lies in the
    // ground layer and can be sized like terrain.
    ephemeralEntry.layer = EntityLayer::GROUND;
    ephemeralEntry.enableSize = true;
    ephemeralEntry.color = ephemeralColor;
    TerrainEntityInfo& wall = AddTerrain(
        WALL, 11, "wall", {square, {}, "wall", wallColor, true, RimOf(wallColor, 0.3f), false});
    // The reverse case of the ephemeral entry: terrain in its look, but stored in the layer of the
    // placed objects.
    wall.layer = EntityLayer::ABOVE;

    // Short names for the caps of 80, 50 and 20, passed on as the max of each entry.
    const int simple = SIMPLE_PREFAB_MAX, medium = MEDIUM_PREFAB_MAX, complex = COMPLEX_PREFAB_MAX;
    AddPrefab(DOOR_1, 35, "yellow door", {8, 8, simple, &door1, doorSprite1, kWhite});
    AddPrefab(DOOR_2, 37, "blue door", {8, 8, simple, &door2, doorSprite2, kWhite});
    AddPrefab(DOOR_3, 39, "green door", {8, 8, simple, &door3, doorSprite3, kWhite});
    AddPrefab(DOOR_MULTI, 41, "rainbow door", {8, 8, simple, &doorMulti, multiDoorSprite, kWhite});
    AddPrefab(KEY_1, 34, "yellow key", {2, 2, simple, &key1, keySprite, keyColor1});
    AddPrefab(KEY_2, 36, "blue key", {2, 2, simple, &key2, keySprite, keyColor2});
    AddPrefab(KEY_3, 38, "green key", {2, 2, simple, &key3, keySprite, keyColor3});
    AddPrefab(KEY_MULTI, 40, "rainbow key", {2, 2, simple, &keyMulti, multiKeySprite, kWhite});
    AddPrefab(PULL_MAGNET, 21, "pull magnet",
              {2, 2, medium, &pullMagnet, pullMagnetSprite, kWhite});
    AddPrefab(PUSH_MAGNET, 22, "push magnet",
              {2, 2, medium, &pushMagnet, pushMagnetSprite, kWhite});
    AddDirectedPrefabEntity(ONEWAY, 50, "oneway", simple, oneway, 8, 2, onewaySprite, kWhite);
    AddDirectedPrefabEntity(BULLET_TURRET, 24, "bullet", medium, bulletTurret, 2, 2,
                            bulletTurretSprite, kWhite);
    AddDirectedPrefabEntity(MISSILE_TURRET, 26, "missile", medium, missileTurret, 2, 2,
                            missileTurretSprite, kWhite);
    AddDirectedPrefabEntity(LASER_TURRET, 27, "laser", complex, laserTurret, 2, 2,
                            laserTurretSprite, kWhite);
    // Not directed, so it fills 87 alone; 88 stays empty and the next family starts at 89.
    AddPrefab(SEEKING_BULLET_TURRET, 25, "seeking bullet",
              {2, 2, medium, &seekingBulletTurret, seekingBulletTurretSprite, kWhite});
    AddDirectedPrefabEntity(SEEKING_LASER_TURRET, 28, "seeking laser", complex, seekingLaserTurret,
                            2, 2, seekerLaserTurretSprite, kWhite);
    AddPrefab(MINE, 29, "mine", {2, 2, simple, &mine, mineSprite, kWhite});
    // Covers 98 to 105, so its last direction, UP_RIGHT, lands on the id of the immunity power-up.
    // The call below must stay after this one to win that slot.
    AddDirectedPrefabEntity(THWOMP, 30, "thwomp", medium, thwomp, 3, 3, thwompSprite, kWhite);
    AddPrefab(INVULNERABILITY_POWER_UP, 18, "immunity",
              {4, 4, simple, &invulnerabilityPowerUp, invulnerabilityPowerUpSprite, kWhite});
    AddPrefab(FLIGHT_POWER_UP, 19, "flight",
              {4, 4, simple, &flightPowerUp, flightPowerUpSprite, kWhite});
    AddDirectedPrefabEntity(ROTATING_BLADE_LEFT, 32, "left blade", medium, rotatingBladeLeft, 1, 1,
                            leftBladeSprite, kWhite);
    AddDirectedPrefabEntity(ROTATING_BLADE_RIGHT, 33, "right blade", medium, rotatingBladeRight, 1,
                            1, rightBladeSprite, kWhite);
    // Rails and clamps have layers of their own, RAIL and RAIL_CLAMP, apart from GROUND and ABOVE.
    AddOneCell<RailEntityInfo>(RAIL_SEGMENT, 14, "rail", EntityLayer::RAIL, railSegment,
                               railSegmentSprite);
    AddOneCell<RailClampEntityInfo>(RAIL_CLAMP, 15, "rail clamp", EntityLayer::RAIL_CLAMP,
                                    railClamp, clampSprite);
    AddOneCell<RailClampEntityInfo>(RAIL_CLAMP_LEFT, 16, "left turning clamp",
                                    EntityLayer::RAIL_CLAMP, railClampLeft, leftClampSprite);
    AddOneCell<RailClampEntityInfo>(RAIL_CLAMP_RIGHT, 17, "right turning clamp",
                                    EntityLayer::RAIL_CLAMP, railClampRight, rightClampSprite);
    AddDirectedPrefabEntity(DIRECTION_THWOMP, 31, "directed thwomp", medium, directionThwomp, 5, 5,
                            directedThwompSprite, kWhite);
    AddPrefab(STASIS_POWER_UP, 20, "stasis power up",
              {4, 4, simple, &stasisPowerUp, stasisPowerUpSprite, kWhite});
    AddPrefab(FRIENDLY_BULLET, 12, "friendly bullet",
              {2, 2, medium, &friendlyBullet, friendlyMissileSprite, friendlyMissileColor});
    AddTerrain(BOSS_GROUND, 13, "boss",
               {square, {}, nullptr, bossColor, true, RimOf(bossColor, 0.6f), false});
    // The pads pass a cap of 0 and no icon. Being marked not editable sets them apart from the
    // kinds above, as with the brush.
    PrefabEntityInfo& startEntry = AddPrefab(START, 50, "start", {8, 8, 0, &start, {}, kWhite});
    startEntry.layer = EntityLayer::GROUND;
    startEntry.editable = false;
    PrefabEntityInfo& finishEntry = AddPrefab(FINISH, 50, "finish", {8, 8, 0, &finish, {}, kWhite});
    finishEntry.layer = EntityLayer::GROUND;
    finishEntry.editable = false;

    for (int i = 0; i < SLOT_COUNT; ++i) {
        EntityInfo* entry = _entities[static_cast<size_t>(i)].get();
        if (!entry) continue;
        // Stamped from the slot index after the last write, so an entry's id matches its slot even
        // where one entry replaced another.
        entry->id = i;
        // A category of 0 counts as unset, which works because no entry occupies id 0. Undirected
        // prefabs become their own category, such as 97 for the mine, while directed ones keep the
        // first id of their family.
        if (auto* prefab = dynamic_cast<PrefabEntityInfo*>(entry);
            prefab && prefab->categoryId == 0)
            prefab->categoryId = i;
    }
}

}  // namespace dg
