/*
 * Gathers string constants in a struct without state, so that code which sets a name and code
 * which tests it share one spelling. They are plain char pointers: == between two of them compares
 * addresses, so compare their text.
 */
#pragma once

namespace dg {

// Node tags and physics layer names through which gameplay reads the world.
struct LayerTags {
    static constexpr const char* ICE_TAG = "ice";
    static constexpr const char* ROCK_TAG = "rock";
    static constexpr const char* BOUNCE_TAG = "bounce";
    // This text is a prefix of the next tag's, so match whole strings.
    static constexpr const char* SLOW_I_TAG = "slow_I";
    static constexpr const char* SLOW_II_TAG = "slow_II";
    static constexpr const char* ACCELERATOR_I_TAG = "accelerator_I";
    static constexpr const char* ACCELERATOR_II_TAG = "accelerator_II";
    static constexpr const char* BOOST_TAG = "boost";
    static constexpr const char* LOCK_SPEED_TAG = "lock_speed";
    static constexpr const char* LOCK_CONTROL_TAG = "lock_control";
    // Differs from WALL_LAYER only in the case of its first letter; the two are not
    // interchangeable in a case-sensitive comparison.
    static constexpr const char* WALL_TAG = "wall";

    static constexpr const char* TERRAIN_LAYER = "Terrain";
    static constexpr const char* WALL_LAYER = "Wall";
    static constexpr const char* BOSS_LAYER = "Boss";

    static constexpr const char* START_TAG = "start";
    static constexpr const char* FINISH_TAG = "finish";
    static constexpr const char* EPHEMERAL_TAG = "ephemeral";
    static constexpr const char* EPHEMERAL_OVER_TAG = "ephemeral_over";
    static constexpr const char* DOOR_TAG = "door";
    static constexpr const char* DELETE_TAG = "delete";
    static constexpr const char* DAMAGE_TAG = "damage";

    static constexpr const char* FRIENDLY_PROJECTILE = "FriendlyProjectile";
    static constexpr const char* FRIENDLY_PROJECTILE_ARMED = "FriendlyProjectileArmed";
};

}  // namespace dg
