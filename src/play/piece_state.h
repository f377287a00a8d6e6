#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "driving/power_up_type.h"
#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Behaviour;
class Node;
class Scene;
struct RoutineTask;

// What a course piece or the car changes while a run plays, beyond its
// node's transform: the fields a snapshot copies from one world into a
// fresh build of the same course. Nodes and behaviours are named by id,
// which a fresh build hands out in the same order.
struct PieceState {
    struct CarState {
        unsigned terrainMask = 0;
        float control = 0;
        bool lockControl = false, limitControl = false;
        Vec2 speed;
        bool drifting = false;
        std::vector<Vec2> lastWheelPositions;
        std::vector<uint64_t> lastWheelTransforms;  // node ids, 0: none
        std::vector<Vec2> lastWheelRelativePositions;
        std::array<bool, 4> wheelAnchored{};
        bool checkedPlatform = false;
        float floatUntil = 0, canBoostAt = 0;
        Vec2 lastBoostPosition;
        std::vector<std::pair<uint64_t, float>> effectors;  // boost node id, expiry
        std::vector<uint64_t> keys;                         // behaviour ids
        driving::PowerUpType powerUp = driving::PowerUpType::NONE;
        float powerUpDuration = 1, powerUpUntil = 0;
        bool invulnerable = false;
        float invulnerableUntil = 0;
        bool dead = false;
        int particleCount = 0;
        int frame = 0;
        float powerUpFill = 0;
    };
    struct CourseState {
        int bossHP = 0;
        double activateBossAt = 0;
        std::vector<uint64_t> disappearTiles;  // node ids
        float bossSpeed = 0;
        double moveBossUpAt = 0;
        int cacheLastBossHP = 0;
        int explosions = 0;
    };
    struct PlatformState {
        int dirIdx = 0, toX = 0, toY = 0, fromX = 0, fromY = 0;
        double startMoveAt = 0, endMoveAt = 0;
        double rotationStart = 0;
        int rotationMultiplier = 0;
        float z = 0;
        bool activated = false;
    };
    struct ArmedState {
        bool activated = false;
    };
    struct TileState {
        float dieAt = 0;
        Color color;
    };
    struct MissileState {
        bool fired = false;
        float fireAt = 0;
        bool dead = false;
    };
    struct KeyState {
        int value = 0;
        Vec3 speed;
    };
    // A body; the end of a run takes every body away, so one restored in
    // place is made again from its make-up here.
    struct BodyState {
        Vec2 velocity;
        float angularVelocity = 0;
        bool dynamic = true;
        float mass = 1, linearDamping = 0, angularDamping = 0;
        bool fixedRotation = false, continuous = false;
    };
    // A beam; one the run made while playing is made again from this.
    struct LaserState {
        float startAt = 0;
        bool maintain = false;
        uint64_t origin = 0;  // node id
        Vec2 direction;
        float length = 0;
        Color color;
        float traced = 0;
        int64_t tracedFrame = -1;
    };
    struct GunState {
        float fireAt = 0;
        uint64_t laser = 0, sight = 0;  // behaviour ids
        bool lastLaserActive = false;
    };
    struct ShooterState {
        float fireAt = 0;
        uint64_t currentMissile = 0;  // node id
        bool missileFired = false;
    };
    struct TubeState {
        float startY = 0, recoilY = 0, startAt = -1, endAt = 0;
    };
    struct BladeState {
        float startAt = 0, startAngle = 0;
        int64_t lastFrame = -2;
    };
    // A bullet or missile in flight, or spent and shrinking away; one the
    // run fired is made again from this.
    struct ShotState {
        bool missile = false;
        bool spent = false;
    };
    struct GrowState {
        double startAt = 0;
        Vec3 startScale;
    };
    struct CrusherState {
        bool moving = false;
        double fadeStartAt = 0;
        uint64_t fadeMark = 0;  // behaviour id
    };
    using Fields =
        std::variant<std::monostate, CarState, CourseState, PlatformState, ArmedState, TileState,
                     MissileState, KeyState, BodyState, LaserState, GunState, ShooterState,
                     TubeState, BladeState, ShotState, GrowState, CrusherState>;

    // A routine whose state lives in data, which a snapshot starts again
    // where it stood: a piece disappearing, or a launched crusher's mark
    // fading in (its state is the crusher's).
    struct DisappearState {
        uint64_t target = 0;  // node id
        double startAt = 0;
        float baseScale = 1, duration = 0;
    };
    struct MarkFadeState {};
    using RoutineFields = std::variant<std::monostate, DisappearState, MarkFadeState>;

    // Where each id stands in the world being restored.
    struct Ids {
        std::unordered_map<uint64_t, Node*> nodes;
        std::unordered_map<uint64_t, Behaviour*> behaviours;
    };

    static Fields Save(const Behaviour& b);
    static void Load(Behaviour& b, const Fields& fields, const Ids& ids);
    // Makes again, in a world being restored, a root piece the run made
    // while playing, as its behaviours' `fields` describe it, taking ids
    // from the scene's next one on; null for a piece no snapshot knows how
    // to make.
    static Node* Remake(const std::vector<const Fields*>& fields, const Ids& ids);

    // A piece of the build that left its parent while playing (a launched
    // crusher) leaves it again, as its behaviours' `fields` say; false
    // for one that cannot.
    static bool Unmoor(Node& node, const std::vector<const Fields*>& fields);

    // The state of a routine in flight of `scene`, when it keeps one.
    static RoutineFields SaveRoutine(Scene& scene, const RoutineTask& task);
    // Starts again on `owner`, in a world being restored, a routine saved
    // with state; false for one that keeps none.
    static bool RestartRoutine(Behaviour& owner, const RoutineFields& fields, const Ids& ids);

    // Puts back on `node` a behaviour the world lost while playing on past
    // the snapshot (taking the scene's next id); null for a kind that
    // cannot be put back.
    static Behaviour* Restock(Node& node, const Fields& fields);

  private:
    // Save, asking every kind in turn.
    static Fields SaveAny(const Behaviour& b);
};

}  // namespace dg
