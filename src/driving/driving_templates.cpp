/*
 * Turns bare nodes into the objects of driving. Each builder receives a root node and hangs
 * colliders, behaviours, sprites and child nodes on it; a template pairs a display name with such
 * a builder. The registration at the end sets the physics layers, then stores the templates in the
 * catalog and the asset table, so nothing is built until a template is used. Builders set a root's
 * layer before adding its collider and hand behaviours pointers to the child parts they drive.
 * Last, two hooks of the course are pointed at the car lookup and the audio.
 */
#include "driving/driving_templates.h"

#include <string>

#include "course/course.h"
#include "course/course_behaviour.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "course/layer_tags.h"
#include "course/placed_object.h"
#include "driving/bullet_turret.h"
#include "driving/car.h"
#include "driving/car_fetcher.h"
#include "driving/disappear_tile.h"
#include "driving/door.h"
#include "driving/driving_sound.h"
#include "driving/friendly_missile.h"
#include "driving/key.h"
#include "driving/laser_turret.h"
#include "driving/magnet.h"
#include "driving/missile_turret.h"
#include "driving/motion.h"
#include "driving/power_up.h"
#include "driving/projectile.h"
#include "driving/rotating_blade.h"
#include "driving/thwomp.h"
#include "driving/turret_tube.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/textures.h"
#include "platform/scene.h"
#include "presentation/audio_manager.h"
#include "services/assets.h"

namespace dg::driving {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
const Color kShadow{0, 0, 0, 0.28f};

// --- Small builders ---

BoxCollider* Box(Node& n, Vec2 size, bool trigger) {
    // The collider is returned so that a caller can adjust it further, as the gate does with its
    // centre.
    auto* box = n.AddBehaviour<BoxCollider>();
    box->size = {size.x, size.y, 0.1f};
    box->isTrigger = trigger;
    return box;
}

// What kills a car that drives onto it: a trigger tagged "wall" on a node of
// its own, seen by the wheel rays (layer "Terrain") but by neither laser
// beams nor lines of sight, and stopping no shot.
Node* Hazard(Node& parent, Vec2 size, Vec3 at = {}) {
    Node* h = parent.CreateChild(HAZARD_NODE, at);
    h->tag = LayerTags::WALL_TAG;
    h->layer = Layers::Get(LayerTags::TERRAIN_LAYER);
    Box(*h, size, true);
    return h;
}

// A soft shadow under a piece so that it stands off the ground.
void Shadow(Node& parent, const std::string& sprite, Vec2 size, Vec2 offset = {0.12f, -0.18f}) {
    // The offset is in the parent's own space, so the shadow turns around the piece when the piece
    // turns.
    Node* s = parent.CreateChild("shadow", Vec3(offset, 0.01f));
    AddSprite(*s, sprite, size, kShadow, "OverTerrain", -1);
}

// Adds a CourseBehaviour to the root and points it at the piece's own behaviour, which the
// caller's argument has already added by then. The behaviour comes back with its full type, so its
// fields can be set in the same expression.
template <class B>
B* Armed(Node& root, B* behaviour) {
    root.AddBehaviour<CourseBehaviour>()->behaviour = behaviour;
    return behaviour;
}

// Serves two effects: a short, wide burst for a muzzle, or with `loop` a steady, narrower stream
// for an exhaust or trail. It emits along the node's local up, so callers turn the node to aim it.
// Nothing is seen until Play is called, since playOnStart is off.
ParticleSystem* Puff(Node& at, Color color, int burst, bool loop) {
    auto* p = at.AddBehaviour<ParticleSystem>();
    p->loop = loop;
    p->playOnStart = false;
    p->duration = loop ? 1 : 0.3f;
    p->burstCount = burst;
    p->emissionRate = loop ? 40 : 0;
    p->lifetimeMin = 0.25f;
    p->lifetimeMax = 0.5f;
    p->speedMin = 2;
    p->speedMax = 5;
    p->spreadDegrees = loop ? 30 : 70;
    p->startSize = 0.55f;
    p->endSize = 0;
    p->startColor = color;
    // The end colour is the start colour with no alpha, so particles fade without changing hue.
    p->endColor = color.WithAlpha(0);
    p->texture = Textures::Load("circle");
    p->SetSortingLayer("Particle");
    return p;
}

// --- The car ---

void BuildCar(Node& root) {
    // The layer is set before the collider exists; changing it later would need the colliders
    // refreshed, as FriendlyMissile::Fire does.
    root.layer = Layers::Get("Car");
    auto* body = root.AddBehaviour<RigidBody>();
    body->fixedRotation = true;
    // The car places itself; heavy, it is not knocked aside by the shots and
    // crushers that meet it (only a dynamic body receives trigger events).
    body->mass = 1000;
    // The car points along x. Its solid box is smaller than the 3.2 by 1.8 picture, by 0.25 at
    // each end and 0.2 at each side, so a slight visual graze is no contact.
    Box(root, {2.7f, 1.4f}, false);
    auto* car = root.AddBehaviour<Car>();
    car->body = body;

    Shadow(root, "car_body", {3.2f, 1.8f}, {0.15f, -0.25f});
    // Wheels under the body; the front pair turns with the steering.
    for (int i = 0; i < 4; ++i) {
        // Only the drawn wheel is spread sideways by 1.3; the positions in Car::WHEELS stay as
        // they are.
        Vec2 w = Car::WHEELS[static_cast<size_t>(i)];
        Node* wheel =
            root.CreateChild(i < 2 ? "front wheel" : "rear wheel", Vec3(w.x, w.y * 1.3f, 0));
        AddSprite(*wheel, "round_rect_small", {0.8f, 0.36f}, Color::Hex(0x2B2B33), "OverParticle",
                  1);
        // This relies on the order of Car::WHEELS: entry 0 is the right front wheel and entry 1
        // the left front. The rear two do not steer, so no pointer to them is kept.
        if (i == 0) car->rightFrontWheel = wheel;
        if (i == 1) car->leftFrontWheel = wheel;
    }
    // Sorting orders stack the car within one layer: wheels 1, body 2, power-up bar 3.
    Node* chassis = root.CreateChild("body", {0, 0, -0.01f});
    car->mainRenderer = AddSprite(*chassis, "car_body", {3.2f, 1.8f}, kWhite, "OverParticle", 2);
    // The power-up's time left: a bar across the car's tail that shrinks.
    Node* bar = root.CreateChild("power up", {-1.75f, 0, -0.02f}, 90);
    // The quarter turn lays the bar's 1.5 length across the car. Centred at x = -1.75 and 0.3
    // thick, it spans -1.9 to -1.6, just touching the body's rear edge at -1.6.
    AddSprite(*bar, "round_rect_small", {1.5f, 0.3f}, Color::Hex(0xFFD23F), "OverParticle", 3);
    car->powerUpProgress = bar;
}

// --- Keys, doors, power-ups, magnets, gates ---

Template KeyTemplate(const char* name, int value, Color color, const char* sprite) {
    // The builder keeps copies of the arguments because it runs after this function has returned.
    // The sprite name is copied as a pointer only, so it must be a string that lives as long as
    // the template, such as a literal.
    return {name, [=](Node& root) {
                root.tag = "key";
                Box(root, {2, 2}, true);
                root.AddBehaviour<Key>()->value = value;
                Shadow(root, sprite, {2.2f, 2.2f});
                // Under the car that carries it, over everything on the ground.
                AddSprite(root, sprite, {2.2f, 2.2f}, color, "Particle", 4);
            }};
}

// A door is a trigger, so it does not push the car back physically. Its Terrain layer lets the
// wheel rays find it, and its value is what Door::Opens compares with the key's.
Template DoorTemplate(const char* name, int value, const char* sprite) {
    return {name, [=](Node& root) {
                root.tag = LayerTags::DOOR_TAG;
                root.layer = Layers::Get(LayerTags::TERRAIN_LAYER);
                Box(root, {8, 8}, true);
                root.AddBehaviour<Door>()->value = value;
                Shadow(root, sprite, {8, 8}, {0.2f, -0.3f});
                AddSprite(root, sprite, {8, 8}, kWhite, "OverTerrain", 2);
            }};
}

// The root holds the trigger and the behaviour, while the moving picture sits on children, so the
// turning ring leaves the 3 by 3 trigger box still.
Template PowerUpTemplate(const char* name, PowerUpType type, const char* sprite, Color glow) {
    return {name, [=](Node& root) {
                root.tag = "power_up";
                Box(root, {3, 3}, true);
                auto* p = Armed(root, root.AddBehaviour<PowerUp>());
                p->type = type;
                Shadow(root, sprite, {3.4f, 3.4f}, {0.2f, -0.45f});
                // A slowly turning ring of the power-up's colour behind its badge.
                Node* ring = root.CreateChild("ring", {0, 0, 0.005f});
                AddSprite(*ring, "power_up_ring", {4, 4}, glow, "OverTerrain", 3);
                // A full turn takes six seconds.
                ring->AddBehaviour<Rotator>()->degreePerSecond = 60;
                // Being a child of the ring, the badge inherits its turning, hence the
                // RorationCancel on it. Its depth adds up to 0.005 - 0.01 = -0.005, in front of
                // both ring and root.
                Node* badge = ring->CreateChild("badge", {0, 0, -0.01f});
                AddSprite(*badge, sprite, {3.4f, 3.4f}, kWhite, "OverTerrain", 4);
                badge->AddBehaviour<RorationCancel>();
            }};
}

// A magnet gets no collider here; pull and push differ only in the flag and the picture.
Template MagnetTemplate(const char* name, bool pull, const char* sprite) {
    return {name, [=](Node& root) {
                Armed(root, root.AddBehaviour<Magnet>())->pull = pull;
                Shadow(root, sprite, {2.4f, 2.4f});
                AddSprite(root, sprite, {2.4f, 2.4f}, kWhite, "OverTerrain", 3);
            }};
}

void BuildOneway(Node& root) {
    // Turned half round, so that a gate lets the car through along the
    // direction it is placed with (its arrows) and kills one entering against it.
    root.localRotation = 180;
    root.tag = "oneway";
    root.layer = Layers::Get(LayerTags::TERRAIN_LAYER);
    // The car is judged by where its wheel was a tick earlier against the
    // gate's middle line, so the gate reaches from that line back to the side
    // it lets cars in from; a wheel that arrives from the far side dies at once.
    Box(root, {8, 1}, true)->center = {0, 0.5f, 0};
    // The box covers local y from 0 to 1, which the root's half turn puts at -1 to 0 along the
    // placed direction. The face is turned a second time, 360 degrees in all, so its arrows show
    // the placed direction again.
    Node* face = root.CreateChild("face", {0, 0, -0.01f}, 180);
    AddSprite(*face, "oneway", {8, 2}, kWhite, "OverTerrain", 2);
}

// --- Turrets ---

struct TurretLook {
    const char* sprite;
    Color muzzle;
};

// The tube is a node of its own, so it can move apart from the turret's body, and its muzzle moves
// with it.
TurretTube* Tube(Node& root, Color muzzle) {
    // The tube is drawn under the body (order 2 against 3). It spans y from -0.2 to 1.3 while the
    // body ends at 1.1, so 0.2 of it sticks out.
    Node* tube = root.CreateChild("tube", {0, 0.55f, 0.1f});
    auto* t = tube->AddBehaviour<TurretTube>();
    AddSprite(*tube, "turret_tube", {0.8f, 1.5f}, kWhite, "OverTerrain", 2);
    // In the root's space the muzzle lies at 0.55 + 0.8 = 1.35, just past the tube's end at 1.3.
    Node* mouth = tube->CreateChild("muzzle", {0, 0.8f, -0.02f});
    t->particles = Puff(*mouth, muzzle, 10, false);
    return t;
}

void TurretBody(Node& root, const TurretLook& look) {
    // The deadly area stays 0.25 inside the picture on each side.
    Hazard(root, {1.7f, 1.7f});
    Shadow(root, look.sprite, {2.2f, 2.2f});
    AddSprite(root, look.sprite, {2.2f, 2.2f}, kWhite, "OverTerrain", 3);
}

// T must be a behaviour with a `tube` that takes a TurretTube pointer. The tube is built first and
// handed over, so the turret has it from the moment it is built.
template <class T>
Template GunTurret(const char* name, TurretLook look) {
    return {name, [=](Node& root) {
                auto* t = Armed(root, root.AddBehaviour<T>());
                t->tube = Tube(root, look.muzzle);
                TurretBody(root, look);
            }};
}

// T must be a behaviour with a `laserColor`. The lens is tinted with the same colour, so the
// turret shows what beam it will fire.
template <class T>
Template LaserTurretTemplate(const char* name, TurretLook look, Color beam) {
    return {name, [=](Node& root) {
                auto* t = Armed(root, root.AddBehaviour<T>());
                t->laserColor = beam;
                // The lens reaches from y = 0.3 to 1.2, so only its last 0.1 shows past the body
                // drawn over it.
                Node* lens = root.CreateChild("lens", {0, 0.75f, 0.1f});
                AddSprite(*lens, "turret_tube", {0.7f, 0.9f}, beam, "OverTerrain", 2);
                TurretBody(root, look);
            }};
}

// --- Mines, crushers, blades ---

void BuildMine(Node& root) {
    // A mine has no behaviour: the hazard child alone makes it deadly.
    Hazard(root, {1.5f, 1.5f});
    Shadow(root, "mine", {2, 2});
    AddSprite(root, "mine", {2, 2}, kWhite, "OverTerrain", 3);
}

// Builds both crushers. The free one gets a mark for each of four directions; with `onlyDown` the
// whole root is turned half round, so that its local down is the direction it was placed with.
Template ThwompTemplate(const char* name, float size, bool onlyDown, const char* sprite) {
    return {name, [=](Node& root) {
                // Launched, it leaves its section: the clean-up tag goes on the
                // root, the deadly "wall" on a child of its own.
                root.tag = LayerTags::DELETE_TAG;
                auto* body = root.AddBehaviour<RigidBody>();
                body->fixedRotation = true;
                body->mass = 5;
                // Continuous detection keeps a fast crusher from passing through a thin collider
                // between two physics steps.
                body->continuous = true;
                body->SetEnabled(false);  // a still crusher is part of the scenery
                // The solid box is smaller than the hazard below: for size 3, 2.7 against 2.9. The
                // deadly trigger thus stands out by 0.1 on each side and is met before the solid
                // box can hold the car off.
                Box(root, {size - 0.3f, size - 0.3f}, false);
                if (onlyDown) root.localRotation = 180;  // strikes along its placed direction
                auto* t = Armed(root, root.AddBehaviour<Thwomp>());
                t->onlyDown = onlyDown;
                Hazard(root, {size - 0.1f, size - 0.1f});
                Shadow(root, sprite, {size, size}, {0.2f, -0.35f});
                // The face undoes the root's half turn, so the picture stays upright as placed.
                Node* face = root.CreateChild("face", {0, 0, -0.01f}, onlyDown ? 180.0f : 0.0f);
                AddSprite(*face, sprite, {size, size}, kWhite, "OverTerrain", 3);
                // Each row names the Thwomp field to fill and where its mark goes. For size 3 the
                // marks sit 1.5 + 0.7 = 2.2 from the centre. The picture points up when unturned,
                // so the rotation turns it outward.
                struct Mark {
                    SpriteRenderer** slot;
                    Vec2 at;
                    float rotation;
                } marks[] = {{&t->up, {0, size * 0.5f + 0.7f}, 0},
                             {&t->down, {0, -size * 0.5f - 0.7f}, 180},
                             {&t->left, {-size * 0.5f - 0.7f, 0}, 90},
                             {&t->right, {size * 0.5f + 0.7f, 0}, -90}};
                for (const Mark& m : marks) {
                    // A directed crusher gets the down mark alone, so its other three pointers are
                    // not set here. The marks start fully transparent.
                    if (onlyDown && m.slot != &t->down) continue;
                    Node* n = root.CreateChild("mark", Vec3(m.at, -0.02f), m.rotation);
                    *m.slot = AddSprite(*n, "thwomp_mark", {1.4f, 1.4f}, Color{1, 1, 1, 0},
                                        "OverTerrain", 4);
                }
            }};
}

// The hazard is a thin bar through the middle of a square picture, so the gaps beside the blade do
// not kill. As a child it turns with the root.
Template BladeTemplate(const char* name, bool isLeft) {
    return {name, [=](Node& root) {
                Armed(root, root.AddBehaviour<RotatingBlade>())->isLeft = isLeft;
                Hazard(root, {4.2f, 0.55f});
                const char* sprite = isLeft ? "blade_left" : "blade_right";
                Shadow(root, sprite, {4.6f, 4.6f});
                AddSprite(root, sprite, {4.6f, 4.6f}, kWhite, "OverParticle", 2);
            }};
}

// --- Friendly missiles, ephemeral tiles ---

void BuildFriendlyMissile(Node& root, Color color) {
    // On this layer the missile meets only the car; Fire moves it to the armed layer, where it
    // meets only the boss.
    root.layer = Layers::Get(LayerTags::FRIENDLY_PROJECTILE);
    auto* body = root.AddBehaviour<RigidBody>();
    body->fixedRotation = true;
    body->mass = 0.2f;
    // A trigger on a dynamic body: the missile is told of the car's touch without shoving it.
    Box(root, {1.4f, 2}, true);
    auto* m = Armed(root, root.AddBehaviour<FriendlyMissile>());
    Shadow(root, "friendly_missile", {2, 2});
    // The missile keeps its sprite and exhaust because Fire raises the one to a higher sorting
    // layer and starts the other.
    m->sprite = AddSprite(root, "friendly_missile", {2, 2}, color, "OverTerrain", 3);
    // The exhaust sits at the picture's lower edge and is turned to stream downward, as the
    // missile flies up.
    Node* exhaust = root.CreateChild("exhaust", {0, -1, 0.01f}, 180);
    m->particles = Puff(*exhaust, Color::Hex(0xFFD166), 6, true);
}

void BuildEphemeral(Node& root, Color color) {
    root.tag = LayerTags::EPHEMERAL_TAG;
    root.layer = Layers::Get(LayerTags::TERRAIN_LAYER);
    // Only the depth is set; x and y keep the place the tile was given.
    root.localPosition.z = -0.06f;
    // The mark records the tile as a one by one object of the ephemeral category.
    auto* mark = root.AddBehaviour<PlacedObject>();
    mark->categoryId = Entities::EPHEMERAL;
    mark->width = mark->height = 1;
    Box(root, {1, 1}, true);
    // The picture overhangs its cell by 0.02 on each side, so neighbouring tiles overlap and show
    // no seam.
    AddSprite(root, "ephemeral_tile", {1.04f, 1.04f}, color, "Terrain", 20);
    root.AddBehaviour<DisappearTile>();
}

// --- Shots ---

Node* ShotCore(Node& root, const char* sprite, Vec2 size, Vec2 box) {
    // The common part of bullets and missiles: a light solid body on the root and the picture on a
    // child.
    root.tag = LayerTags::DAMAGE_TAG;
    root.layer = Layers::Get(PROJECTILE_LAYER);
    auto* body = root.AddBehaviour<RigidBody>();
    body->fixedRotation = true;
    // A small, fast shot could otherwise skip a thin wall between two physics steps.
    body->continuous = true;
    body->mass = 0.05f;
    Box(root, box, false);
    root.AddBehaviour<Projectile>();
    Node* look = root.CreateChild("look");
    AddSprite(*look, sprite, size, kWhite, "Particle", 5);
    // GrowOnStart goes on the picture's node, so what it does to that node leaves the collider on
    // the root alone.
    look->AddBehaviour<GrowOnStart>();
    return look;
}

void BuildBullet(Node& root) {
    ShotCore(root, "bullet", {0.9f, 0.9f}, {0.5f, 0.5f});
}

void BuildMissile(Node& root) {
    ShotCore(root, "missile", {1.8f, 0.9f}, {1.2f, 0.5f});
    // Added on top of the Projectile that ShotCore has already put on the same root.
    root.AddBehaviour<Missile>();
    // The missile points along x, so its tail is at half its 1.8 length, -0.9, and a quarter turn
    // aims the trail backward.
    Node* trail = root.CreateChild("trail", {-0.9f, 0, 0.01f}, 90);
    Puff(*trail, Color{0.85f, 0.85f, 0.9f, 0.8f}, 0, true)->Play();
}

}  // namespace

void RegisterDrivingLayers() {
    // The course's layers come first, so that the settings below win where both touch the same
    // pair.
    RegisterCourseLayers();
    const int projectile = Layers::Get(PROJECTILE_LAYER);
    const int car = Layers::Get("Car");
    const int wall = Layers::Get(LayerTags::WALL_LAYER);
    const int boss = Layers::Get(LayerTags::BOSS_LAYER);
    const int waiting = Layers::Get(LayerTags::FRIENDLY_PROJECTILE);
    const int armed = Layers::Get(LayerTags::FRIENDLY_PROJECTILE_ARMED);
    for (int other = 0; other < 32; ++other) {
        // Layer 0 is where a node stays that is given no layer, such as a crusher's root, so shots
        // hit crushers. Terrain is left out, which is why hazards and doors stop no shot.
        LayerMatrix::SetCollision(projectile, other, other == wall || other == car || other == 0);
        if (other != projectile) {
            // These two rows must stay this narrow: FriendlyMissile::OnTriggerEnter takes whatever
            // is not the car for the boss, explodes and costs it a hit point.
            LayerMatrix::SetCollision(waiting, other, other == car);
            LayerMatrix::SetCollision(armed, other, other == boss);
        }
    }
    // The boss band's solid outline is there for launched friendly missiles
    // alone: the car passes under it, boss turrets shoot out of it
    // and its crushers fall out of it.
    for (int other = 0; other < 32; ++other) LayerMatrix::SetCollision(boss, other, other == armed);
    // Missiles placed close together must not set each other off.
    LayerMatrix::SetCollision(waiting, waiting, false);
    LayerMatrix::SetCollision(armed, armed, false);
    LayerMatrix::SetCollision(car, wall, false);
}

void RegisterDrivingTemplates(Entities& e, Assets& a) {
    // Layers come before templates, so the collision rules stand before any piece can be built.
    RegisterDrivingLayers();

    a.car = {"Car", BuildCar};
    a.bullet = {"Bullet", BuildBullet};
    a.missile = {"Missile", BuildMissile};

    // Equal numbers pair a key with its door: key 2 opens door 2 but not door 3. The -1 of the
    // rainbow pair matches any number on the other side. Key colours are read now, so later
    // changes to them do not reach these templates.
    e.key1 = KeyTemplate("Yellow key", 1, e.keyColor1, "key");
    e.key2 = KeyTemplate("Blue key", 2, e.keyColor2, "key");
    e.key3 = KeyTemplate("Green key", 3, e.keyColor3, "key");
    e.keyMulti = KeyTemplate("Rainbow key", -1, kWhite, "key_multi");
    e.door1 = DoorTemplate("Yellow door", 1, "door_1");
    e.door2 = DoorTemplate("Blue door", 2, "door_2");
    e.door3 = DoorTemplate("Green door", 3, "door_3");
    e.doorMulti = DoorTemplate("Rainbow door", -1, "door_multi");

    e.invulnerabilityPowerUp = PowerUpTemplate("Immunity", PowerUpType::INVULNERABLE,
                                               "power_up_invulnerability", Color::Hex(0xFFD23F));
    e.flightPowerUp =
        PowerUpTemplate("Flight", PowerUpType::FLIGHT, "power_up_flight", Color::Hex(0x8BD3FF));
    e.stasisPowerUp =
        PowerUpTemplate("Stasis", PowerUpType::STASIS, "power_up_stasis", Color::Hex(0xB388EB));

    e.pullMagnet = MagnetTemplate("Pull magnet", true, "pull_magnet");
    e.pushMagnet = MagnetTemplate("Push magnet", false, "push_magnet");
    e.oneway = {"Oneway", BuildOneway};

    const Color bulletPuff = Color::Hex(0xFFD166);
    e.bulletTurret = GunTurret<BulletTurret>("Bullet turret", {"bullet_turret", bulletPuff});
    e.seekingBulletTurret = GunTurret<SeekingBulletTurret>("Seeking bullet turret",
                                                           {"seeking_bullet_turret", bulletPuff});
    e.missileTurret =
        GunTurret<MissileTurret>("Missile turret", {"missile_turret", Color{0.9f, 0.9f, 0.95f, 1}});
    e.laserTurret = LaserTurretTemplate<LaserTurret>("Laser turret", {"laser_turret", kWhite},
                                                     Color::Hex(0xFF3B3B));
    e.seekingLaserTurret = LaserTurretTemplate<SeekingLaserTurret>(
        "Seeking laser turret", {"seeking_laser_turret", kWhite}, Color::Hex(0xFF3BD1));

    e.mine = {"Mine", BuildMine};
    e.thwomp = ThwompTemplate("Thwomp", 3, false, "thwomp");
    // At size 5 the solid box is 4.7 wide and the hazard 4.9.
    e.directionThwomp = ThwompTemplate("Directed thwomp", 5, true, "directed_thwomp");
    e.rotatingBladeLeft = BladeTemplate("Left blade", true);
    e.rotatingBladeRight = BladeTemplate("Right blade", false);
    // The colour is copied out first, so the stored builder holds no reference to the catalog.
    const Color missileColor = e.friendlyMissileColor;
    e.friendlyBullet = {"Friendly missile",
                        [missileColor](Node& root) { BuildFriendlyMissile(root, missileColor); }};
    const Color tileColor = e.ephemeralColor;
    e.ephemeral = {"Ephemeral", [tileColor](Node& root) { BuildEphemeral(root, tileColor); }};

    // The course finds the car and plays its sounds through these.
    Course::findCar = []() -> Node* {
        // The result is null while there is no car, so a user of this hook has to check it.
        Car* car = CarFetcher().Get();
        return car ? &car->node() : nullptr;
    };
    Course::playSound = [](const std::string& clip) { AudioManager::PlaySound(clip); };
}

}  // namespace dg::driving
