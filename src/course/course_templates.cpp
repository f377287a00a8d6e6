/*
 * Gives the entity catalog and the asset table templates that pair a name with a function building
 * sprites, colliders and markers under a root node. Registering only stores those functions; the
 * nodes, textures and layer lookups inside them come when a template is run. For that reason the
 * functions capture plain values and never the Entities object they were made for.
 * RegisterCourseTemplates has to run before Entities::Build, which copies the slots into its
 * entries, and it registers the physics layers first. Start, finish, rail and clamp slots are
 * overwritten, while the other object slots are filled only when empty.
 */
#include "course/course_templates.h"

#include <string>

#include "course/entities.h"
#include "course/halo_effect.h"
#include "course/layer_tags.h"
#include "course/placed_object.h"
#include "course/position_control.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/textures.h"
#include "platform/scene.h"
#include "services/assets.h"

namespace dg {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
const Color kStartColor = Color::Hex(0x7ED957);
const Color kFinishColor = Color::Hex(0xFFFFFF);
const Color kCheckColor = Color::Hex(0x2B2B33);
const Color kRailColor = Color::Hex(0x6C6F7F);
const Color kClampColor = Color::Hex(0xF4A261);
const Color kArrowColor = Color::Hex(0xFFC93C);

// The pad's parts are plain squares (texture 0 is flat white), so that its
// edges are geometry, sharp at any zoom, and it covers its whole 8 x 8 cells:
// the ground around it has a square hole there, which no corner may show.
SpriteRenderer* AddSquare(Node& node, Vec2 size, Color color, int order) {
    // The texture is left at the renderer's default; setting one here would lose the flat,
    // sharp-edged look.
    auto* s = node.AddBehaviour<SpriteRenderer>();
    s->size = size;
    s->color = color;
    s->SetSortingLayer("OverTerrain");
    s->order = order;
    return s;
}

// An 8 x 8 pad the car can stand on, with the four arrows that move it in the editor.
void BuildPad(Node& root, const char* tag, bool checkered) {
    root.tag = tag;
    // The layer index is looked up by name when a pad is built, so RegisterCourseLayers must have
    // run by then for the fixed numbering to hold.
    root.layer = Layers::Get(LayerTags::TERRAIN_LAYER);
    // The ground's rim around the hole already frames the pad.
    AddSquare(root, {8, 8}, checkered ? kFinishColor : kStartColor, 0);
    if (checkered) {
        // A band of checks across the middle of the pad, edge to edge.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 2; ++j)
                if ((i + j) % 2 == 0) {
                    // The offsets are cell centres measured from the pad's middle: i = 0 gives x =
                    // -3.5, so that check spans -4 to -3 and starts flush with the edge. Of the 16
                    // cells in the band the parity test keeps 8; the other 8 show the root square.
                    Node* c = root.CreateChild("check", {i - 3.5f, j - 0.5f, -0.01f});
                    AddSquare(*c, {1, 1}, kCheckColor, 1);
                }
    }
    auto* box = root.AddBehaviour<BoxCollider>();
    box->size = {8, 8, 0.1f};
    box->isTrigger = true;

    auto* positionable = root.AddBehaviour<Positionable>();
    Node* control = root.CreateChild("control", {0, 0, -0.5f});
    // Must exist before the arrow table below, which takes the addresses of its button members.
    auto* pc = control->AddBehaviour<PositionControl>();
    positionable->control = pc;
    // One row per arrow. The offset of 5.5 puts a circle 2.4 wide between 4.3 and 6.7, clear of
    // the pad's edge at 4. The slot is the address of the PositionControl member that receives the
    // finished button.
    struct Arrow {
        const char* name;
        Vec2 at;
        float rotation;
        IClickable** slot;
    } arrows[] = {{"up", {0, 5.5f}, 0, &pc->upButton},
                  {"left", {-5.5f, 0}, 90, &pc->leftButton},
                  {"down", {0, -5.5f}, 180, &pc->downButton},
                  {"right", {5.5f, 0}, -90, &pc->rightButton}};
    for (const Arrow& a : arrows) {
        Node* n = control->CreateChild(a.name, Vec3(a.at, 0), a.rotation);
        AddSprite(*n, "circle", {2.4f, 2.4f}, kArrowColor, "Foreground");
        // The glyph inherits its parent's rotation, so one up-pointing icon serves all four
        // arrows: 90 turns it to the left, -90 to the right.
        Node* glyph = n->CreateChild("glyph", {0, 0, -0.01f});
        AddSprite(*glyph, "icon_arrow_up", {1.8f, 1.8f}, kCheckColor, "Foreground", 1);
        auto* button = n->AddBehaviour<ArrowButton>();
        // Repeats the size of the circle sprite above; change the two together.
        button->size = {2.4f, 2.4f};
        *a.slot = button;
    }
}

// The closure copies the tag pointer, not its text, so the tag must outlive the template and its
// copies.
Template PadTemplate(const char* name, const char* tag, bool checkered) {
    return {name, [=](Node& root) { BuildPad(root, tag, checkered); }};
}

// At 0.8 the square stays inside its one cell and leaves a gap of 0.2 to a neighbouring segment.
Template RailTemplate() {
    return {"Rail", [](Node& root) {
                AddSprite(root, "round_rect_small", {0.8f, 0.8f}, kRailColor, "Default");
                Node* core = root.CreateChild("core", {0, 0, -0.01f});
                AddSprite(*core, "circle", {0.3f, 0.3f}, kRailColor.Scaled(0.7f), "Default", 1);
            }};
}

// turn: 0 plain, +1 counter-clockwise, -1 clockwise.
Template ClampTemplate(const char* name, int turn) {
    return {name, [=](Node& root) {
                // The darker disc is 1.4 wide against 1.1 for the face, so a ring of 0.15 stays
                // visible as an outline.
                AddSprite(root, "circle", {1.4f, 1.4f}, kClampColor.Scaled(0.7f), "OverTerrain");
                Node* face = root.CreateChild("face", {0, 0, -0.01f});
                AddSprite(*face, "circle", {1.1f, 1.1f}, kClampColor, "OverTerrain", 1);
                // The value also serves as the sign of the marker's x: +1 puts it at (0.3, 0.3),
                // -1 at (-0.3, 0.3).
                if (turn != 0) {
                    // A small marker off the centre shows the turning sense.
                    Node* mark = root.CreateChild("turn", {0.3f * turn, 0.3f, -0.02f});
                    AddSprite(*mark, "circle", {0.35f, 0.35f}, kWhite, "OverTerrain", 2);
                }
            }};
}

// Sizes are in cells. For a directed kind categoryId is the first id of its family, so one
// template serves all eight directions and holds no direction itself.
Template ObjectTemplate(const std::string& name, int categoryId, int width, int height,
                        Color color) {
    return {name, [=](Node& root) {
                auto* mark = root.AddBehaviour<PlacedObject>();
                mark->categoryId = categoryId;
                mark->width = width;
                mark->height = height;
                // The factor 0.9 leaves a margin inside the footprint: an 8 x 2 object is drawn
                // 7.2 x 1.8, so objects side by side stay distinct.
                AddSprite(root, "round_rect_small", {width * 0.9f, height * 0.9f}, color,
                          "OverTerrain");
                // The facing: a dot toward the template's up.
                Node* nose = root.CreateChild("facing", {0, height * 0.3f, -0.01f});
                // With a height of 2 the dot's centre is at 0.6 and its top at 0.85, just inside
                // the body, which ends at 0.9.
                AddSprite(*nose, "circle", {0.5f, 0.5f}, kWhite, "OverTerrain", 1);
            }};
}

}  // namespace

void RegisterCourseLayers() {
    // The results are dropped, since the calls matter only for the order in which the names are
    // registered. Add a new layer at the end: inserting one earlier would shift those after it.
    for (const char* name :
         {LayerTags::TERRAIN_LAYER, LayerTags::WALL_LAYER, LayerTags::BOSS_LAYER, "Car",
          LayerTags::FRIENDLY_PROJECTILE, LayerTags::FRIENDLY_PROJECTILE_ARMED})
        Layers::Get(name);
}

void RegisterCourseTemplates(Entities& e) {
    RegisterCourseLayers();
    e.start = PadTemplate("Start", LayerTags::START_TAG, false);
    e.finish = PadTemplate("Finish", LayerTags::FINISH_TAG, true);
    e.railSegment = RailTemplate();
    e.railClamp = ClampTemplate("Rail clamp", 0);
    e.railClampLeft = ClampTemplate("Left turning clamp", 1);
    e.railClampRight = ClampTemplate("Right turning clamp", -1);

    // Width and height repeat the footprint that Entities::Build gives the same id; keep both in
    // step, or the placed object and its catalog entry disagree. Colours taken from e are read
    // now, so a later change to the table does not reach these templates.
    struct Obj {
        Template* slot;
        const char* name;
        int category, w, h;
        Color color;
    } objects[] = {
        {&e.ephemeral, "Ephemeral", Entities::EPHEMERAL, 1, 1, e.ephemeralColor},
        {&e.door1, "Yellow door", Entities::DOOR_1, 8, 8, e.keyColor1},
        {&e.door2, "Blue door", Entities::DOOR_2, 8, 8, e.keyColor2},
        {&e.door3, "Green door", Entities::DOOR_3, 8, 8, e.keyColor3},
        {&e.doorMulti, "Rainbow door", Entities::DOOR_MULTI, 8, 8, Color::Hex(0xFF5DA2)},
        {&e.key1, "Yellow key", Entities::KEY_1, 2, 2, e.keyColor1},
        {&e.key2, "Blue key", Entities::KEY_2, 2, 2, e.keyColor2},
        {&e.key3, "Green key", Entities::KEY_3, 2, 2, e.keyColor3},
        {&e.keyMulti, "Rainbow key", Entities::KEY_MULTI, 2, 2, Color::Hex(0xFF5DA2)},
        {&e.pullMagnet, "Pull magnet", Entities::PULL_MAGNET, 2, 2, e.pullMagnetColor},
        {&e.pushMagnet, "Push magnet", Entities::PUSH_MAGNET, 2, 2, e.pushMagnetColor},
        {&e.oneway, "Oneway", Entities::ONEWAY, 8, 2, Color::Hex(0x8BD3FF)},
        {&e.bulletTurret, "Bullet turret", Entities::BULLET_TURRET, 2, 2, Color::Hex(0x9A8C98)},
        {&e.missileTurret, "Missile turret", Entities::MISSILE_TURRET, 2, 2, Color::Hex(0xB56576)},
        {&e.laserTurret, "Laser turret", Entities::LASER_TURRET, 2, 2, Color::Hex(0xE63946)},
        {&e.seekingBulletTurret, "Seeking bullet turret", Entities::SEEKING_BULLET_TURRET, 2, 2,
         Color::Hex(0x6D597A)},
        {&e.seekingLaserTurret, "Seeking laser turret", Entities::SEEKING_LASER_TURRET, 2, 2,
         Color::Hex(0xD64550)},
        {&e.mine, "Mine", Entities::MINE, 2, 2, Color::Hex(0x2B2B33)},
        {&e.thwomp, "Thwomp", Entities::THWOMP, 3, 3, Color::Hex(0x5F5C59)},
        {&e.directionThwomp, "Directed thwomp", Entities::DIRECTION_THWOMP, 5, 5,
         Color::Hex(0x5F5C59)},
        {&e.invulnerabilityPowerUp, "Immunity", Entities::INVULNERABILITY_POWER_UP, 4, 4,
         Color::Hex(0xFFD166)},
        {&e.flightPowerUp, "Flight", Entities::FLIGHT_POWER_UP, 4, 4, Color::Hex(0x8BD3FF)},
        {&e.stasisPowerUp, "Stasis", Entities::STASIS_POWER_UP, 4, 4, Color::Hex(0xB388EB)},
        {&e.rotatingBladeLeft, "Left blade", Entities::ROTATING_BLADE_LEFT, 1, 1,
         Color::Hex(0xEAAC8B)},
        {&e.rotatingBladeRight, "Right blade", Entities::ROTATING_BLADE_RIGHT, 1, 1,
         Color::Hex(0xEAAC8B)},
        {&e.friendlyBullet, "Friendly bullet", Entities::FRIENDLY_BULLET, 2, 2,
         e.friendlyMissileColor},
    };
    // A slot that already holds a template is left alone, so code with its own look for an object
    // may run before this function. A second call likewise keeps these slots, though it replaces
    // the pads, rail and clamps above.
    for (const Obj& o : objects)
        if (!*o.slot) *o.slot = ObjectTemplate(o.name, o.category, o.w, o.h, o.color);
}

void RegisterCourseAssets(Assets& a) {
    a.halo = HaloEffect::Template_();
    a.bossParticle = {"BossParticle", [](Node& root) {
                          auto* p = root.AddBehaviour<ParticleSystem>();
                          p->emissionRate = 30;
                          p->lifetimeMin = 0.6f;
                          p->lifetimeMax = 1.2f;
                          p->speedMin = 2;
                          p->speedMax = 6;
                          p->spreadDegrees = 360;
                          p->startSize = 0.8f;
                          // Ending at size 0 lets a particle shrink away instead of vanishing at
                          // full size.
                          p->endSize = 0;
                          p->startColor = Color::Hex(0xD64550);
                          p->endColor = Color::Hex(0xFFD166, 0);
                          // Loaded when the template is run, not at registration.
                          p->texture = Textures::Load("circle");
                          p->SetSortingLayer("Particle");
                      }};
    a.bossText = {"BossText", [](Node& root) {
                      // Six hit marks in a row above the boss band.
                      for (int i = 0; i < 6; ++i) {
                          // Subtracting 2.5 centres the row: the marks run from x = -4 to x = 4 in
                          // steps of 1.6, which leaves 0.4 between discs 1.2 wide.
                          Node* c = root.CreateChild("hp", {(i - 2.5f) * 1.6f, 0, 0});
                          AddSprite(*c, "circle", {1.2f, 1.2f}, Color::Hex(0xFF6B6B), "Foreground");
                      }
                  }};
}

}  // namespace dg
