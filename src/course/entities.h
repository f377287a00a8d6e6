#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "course/entity_info.h"
#include "course/material_ref.h"
#include "platform/color.h"
#include "platform/template.h"

namespace dg {

// The entity catalog: what every id stored in a course grid means. The ids
// are the vocabulary of every course ever saved, so they never change.
// The authored references below are filled by the parts of the game that own
// the looks; Initialize copies them into the entries.
class Entities {
  public:
    static constexpr int SLOT_COUNT = 150;

    static constexpr int START = 1;
    static constexpr int FINISH = 2;
    static constexpr int NORMAL_GROUND = 3;
    static constexpr int ICE_GROUND = 4;
    static constexpr int ROCK_GROUND = 5;
    static constexpr int ACCELERATOR_I = 6;
    static constexpr int ACCELERATOR_II = 14;
    static constexpr int SLOW_I = 22;
    static constexpr int SLOW_II = 23;
    static constexpr int BOOST = 24;
    static constexpr int BOUNCE = 32;
    static constexpr int OIL = 33;
    static constexpr int ELECTRICITY = 34;
    static constexpr int BOSS_GROUND = 35;
    static constexpr int WALL = 36;
    static constexpr int DOOR_1 = 37;
    static constexpr int DOOR_2 = 38;
    static constexpr int DOOR_3 = 39;
    static constexpr int DOOR_MULTI = 40;
    static constexpr int KEY_1 = 41;
    static constexpr int KEY_2 = 42;
    static constexpr int KEY_3 = 43;
    static constexpr int KEY_MULTI = 44;
    static constexpr int MIRROR = 45;
    static constexpr int PULL_MAGNET = 53;
    static constexpr int PUSH_MAGNET = 54;
    static constexpr int ONEWAY = 55;
    static constexpr int BULLET_TURRET = 63;
    static constexpr int MISSILE_TURRET = 71;
    static constexpr int LASER_TURRET = 79;
    static constexpr int SEEKING_BULLET_TURRET = 87;
    static constexpr int SEEKING_LASER_TURRET = 89;
    static constexpr int MINE = 97;
    static constexpr int THWOMP = 98;
    static constexpr int INVULNERABILITY_POWER_UP = 105;
    static constexpr int FLIGHT_POWER_UP = 106;
    static constexpr int ROTATING_BLADE_LEFT = 107;
    static constexpr int ROTATING_BLADE_RIGHT = 115;
    static constexpr int RAIL_SEGMENT = 123;
    static constexpr int RAIL_CLAMP = 124;
    static constexpr int RAIL_CLAMP_LEFT = 125;
    static constexpr int RAIL_CLAMP_RIGHT = 126;
    static constexpr int BRUSH = 127;
    static constexpr int DIRECTION_THWOMP = 128;
    static constexpr int STASIS_POWER_UP = 136;
    static constexpr int FRIENDLY_BULLET = 137;
    static constexpr int EPHEMERAL = 138;

    static constexpr int SIMPLE_PREFAB_MAX = 80;
    static constexpr int MEDIUM_PREFAB_MAX = 50;
    static constexpr int COMPLEX_PREFAB_MAX = 20;

    // The registered table (null until one is registered or Initialize runs).
    static Entities* entities;
    // Registers `table` as the game's table; it must outlive its use.
    static void Register(Entities* table);
    // Builds the catalog of the registered table, registering a default table
    // first when none was registered. Call once at start-up, before any course is read.
    static void Initialize();

    // Fills the 150 slots from the authored references.
    void Build();

    // True when 0 <= id < 150 and the slot holds an entry.
    bool Exists(int id) const;
    // The entry, or null for an empty slot or an id outside the catalog.
    const EntityInfo* Get(int id) const;
    // The filled entries in increasing id order.
    std::vector<const EntityInfo*> GetAll() const;

    // --- Authored references ---
    Template start, finish, ephemeral, door1, door2, door3, doorMulti, key1, key2, key3, keyMulti,
        mirror, pullMagnet, pushMagnet, oneway, bulletTurret, missileTurret, laserTurret,
        seekingBulletTurret, seekingLaserTurret, mine, thwomp, invulnerabilityPowerUp,
        flightPowerUp, rotatingBladeLeft, rotatingBladeRight, railSegment, railClamp, railClampLeft,
        railClampRight, directionThwomp, stasisPowerUp, friendlyBullet;

    SpriteRef doorSprite1{"door_1"}, doorSprite2{"door_2"}, doorSprite3{"door_3"},
        multiDoorSprite{"door_multi"}, keySprite{"key"}, multiKeySprite{"key_multi"},
        pullMagnetSprite{"pull_magnet"}, pushMagnetSprite{"push_magnet"}, onewaySprite{"oneway"},
        bulletTurretSprite{"bullet_turret"}, missileTurretSprite{"missile_turret"},
        laserTurretSprite{"laser_turret"}, seekingBulletTurretSprite{"seeking_bullet_turret"},
        seekerLaserTurretSprite{"seeking_laser_turret"}, mineSprite{"mine"}, thwompSprite{"thwomp"},
        invulnerabilityPowerUpSprite{"power_up_invulnerability"},
        flightPowerUpSprite{"power_up_flight"}, leftBladeSprite{"blade_left"},
        rightBladeSprite{"blade_right"}, railSegmentSprite{"rail_segment"},
        clampSprite{"rail_clamp"}, leftClampSprite{"rail_clamp_left"},
        rightClampSprite{"rail_clamp_right"}, directedThwompSprite{"directed_thwomp"},
        stasisPowerUpSprite{"power_up_stasis"}, friendlyMissileSprite{"friendly_missile"};
    SpriteRef square{"square"}, circle{"circle"}, direction{"direction"}, slow{"slow"},
        roundedRect{"rounded_rect"};

    Color keyColor1 = Color::Hex(0xFFC93C), keyColor2 = Color::Hex(0x3A86FF),
          keyColor3 = Color::Hex(0x2FB344);
    Color pullMagnetColor = Color::Hex(0x3A86FF), pushMagnetColor = Color::Hex(0xE63946);
    Color friendlyMissileColor = Color::Hex(0x7ED957);
    Color normalColor = Color::Hex(0xE9E4D8), iceColor = Color::Hex(0xBDE6F7),
          rockColor = Color::Hex(0x8D8A86), accelerationIColor = Color::Hex(0x7ED957),
          accelerationIIColor = Color::Hex(0x2FB344), slowIColor = Color::Hex(0xF5C04A),
          slowIIColor = Color::Hex(0xE0892B), boostColor = Color::Hex(0xFF5DA2),
          bounceColor = Color::Hex(0xB388EB), oilColor = Color::Hex(0x2B2B33),
          electricityColor = Color::Hex(0xFFE94D), bossColor = Color::Hex(0xD64550),
          wallColor = Color::Hex(0x4A4E69), ephemeralColor = Color::Hex(0xE8D9C0);
    Color normalBorderColor = Color::Hex(0xB9B2A3), rockBorderColor = Color::Hex(0x5F5C59),
          bounceBorderColor = Color::Hex(0x7D5BB5);

    MaterialRef acceleratorMaterialI{"accelerator_i"}, acceleratorMaterialII{"accelerator_ii"},
        boostMaterial{"boost"}, slowMaterial{"slow"}, electricMaterial{"electric"};

  private:
    struct TerrainLook {
        SpriteRef sprite;
        MaterialRef material;
        const char* tag;
        Color color;
        bool border;
        Color borderColor;
        bool triangleCorner;
    };
    struct PrefabLook {
        int width, height, cap;
        const Template* prefab;
        SpriteRef icon;
        Color iconColor;
    };

    TerrainEntityInfo& AddTerrain(int id, int order, const char* name, const TerrainLook& look);
    void AddDirectedEntity(int id, int order, const char* name, Color color, SpriteRef sprite,
                           const MaterialRef& material, const char* tag);
    PrefabEntityInfo& AddPrefab(int id, int order, const char* name, const PrefabLook& look);
    void AddDirectedPrefabEntity(int id, int order, const char* name, int cap,
                                 const Template& prefab, int width, int height, SpriteRef icon,
                                 Color iconColor);
    template <class Info>
    Info& AddOneCell(int id, int order, const char* name, EntityLayer layer, const Template& prefab,
                     SpriteRef icon);

    std::array<std::unique_ptr<EntityInfo>, SLOT_COUNT> _entities;
};

}  // namespace dg
