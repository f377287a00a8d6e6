/*
 * Builds a still scene once, then leaves it to the platform's frame loop. The textures and the
 * island mesh are computed in code, while the music and the click sound are loaded by name.
 * BuildDemoScene hangs these on nodes and sets a sorting layer on the mesh, sprites, laser and
 * particles. Two behaviours carry on after the build: CoverShape animates in OnFrame and hands its
 * state to Submit through its material and its node's rotation, and DemoOverlay redraws its box,
 * label and button in OnOverlay.
 */
#include "demo_scene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/overlay.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/textures.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace dg {

namespace {

// A soft-edged disc, for particles and round sprites.
TextureId DiscTexture() {
    const int n = 64;
    // Red, green and blue stay at 255, so the colour comes from whatever tints the disc; only
    // alpha is written below.
    std::vector<uint8_t> rgba(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Half a pixel is added to measure from pixel centres, which keeps the disc symmetric:
            // columns 0 and 63 lie at -31.5 and 31.5.
            float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha is 31 - d, clamped: full up to 30 pixels from the middle, half at 30.5 and
            // zero from 31 on. The outermost pixels are at least 31.5 away, so the texture's
            // border stays clear.
            rgba[(y * n + x) * 4 + 3] = static_cast<uint8_t>(Clamp01(n / 2.0f - 1 - d) * 255);
        }
    return Textures::Create("demo_disc", n, n, std::move(rgba));
}

// Light stripes on white; the mesh tints it and repeats it.
TextureId StripeTexture() {
    // The size equals the period of x + y below, so the diagonal bands meet when the texture
    // repeats: pixel (15, 0) has the sum 15, and its neighbour in the next tile goes on with 0, as
    // 16 % 16 would.
    const int n = 16;
    std::vector<uint8_t> rgba(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x + y) % 16 < 4)
                for (int k = 0; k < 3; ++k) rgba[(y * n + x) * 4 + k] = 225;
    return Textures::Create("demo_stripes", n, n, std::move(rgba));
}

// A rounded island: a fan around the centre, sand inside, a darker rim.
std::shared_ptr<Mesh> IslandMesh() {
    auto mesh = std::make_shared<Mesh>();
    const int segments = 48;
    Color sand = Color::Hex(0xF4E3B2), rim = Color::Hex(0xB9B2A3);
    mesh->vertices.push_back({0, 0, 0});
    mesh->colors.push_back(sand);
    mesh->uv.push_back({0, 0});
    // Runs to 48 inclusive, so the first direction is stored twice and the last segment needs no
    // wrap-around index. That makes 1 + 49 * 2 = 99 vertices.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        // Three lobes: the radius swings between 2.85 and 3.55 before x is stretched by 1.4.
        float r = 3.2f + 0.35f * std::cos(3 * a);
        // The inner point must come before the outer one, since the indices below count on that
        // order.
        for (float k : {0.92f, 1.0f}) {
            Vec3 p{r * k * std::cos(a) * 1.4f, r * k * std::sin(a), 0};
            mesh->vertices.push_back(p);
            mesh->colors.push_back(k < 1 ? sand : rim);
            mesh->uv.push_back({p.x, p.y});  // one stripe period per world unit
        }
    }
    for (int i = 0; i < segments; ++i) {
        // a0 and a1 are this direction's inner and outer points, b0 and b1 the next one's; the 1
        // skips the centre. The last segment, i = 47, gives a0 = 95 and b1 = 98, the last vertex.
        uint32_t a0 = 1 + 2 * i, a1 = a0 + 1, b0 = a0 + 2, b1 = a0 + 3;
        // The fan winds clockwise and the rim counter-clockwise: both must show.
        for (uint32_t t : {0u, b0, a0}) mesh->triangles.push_back(t);
        for (uint32_t t : {a0, a1, b1, a0, b1, b0}) mesh->triangles.push_back(t);
    }
    return mesh;
}

// The cover of screen changes: a screen-space square larger than the
// screen's diagonal, centred and turning, drawn by the "overlay" shader.
class CoverShape : public Behaviour, public Renderable {
  public:
    std::shared_ptr<Material> material = std::make_shared<Material>("overlay");
    Color color = Color::Hex(0x2B2B33);

    void OnFrame() override {
        float t = GameClock::Time();
        // Zero until 1 s and one from 3 s on. At 2 s it is 0.5, so the scale below is 0.125 * 300
        // = 37.5.
        float grow = Clamp01((t - 1.0f) / 2.0f);
        material->SetFloat("_Scale", grow * grow * grow * 300);  // an ease-in
        node().localRotation = t * 50;
    }
    void Submit(DrawList& list) override {
        float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        // Half the diagonal is the distance from the centre to each side of the square, so the
        // square reaches the screen's corners at every angle. A 600x800 screen gives 500.
        float half = std::sqrt(w * w + h * h) * 0.5f;
        Vec2 c{w / 2, h / 2};
        Vec2 corners[4];
        Vec2 local[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) corners[i] = c + Rotate(local[i], node().localRotation);
        Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        DrawCommand cmd;
        cmd.space = DrawSpace::Screen;
        cmd.sortingLayer = SortingLayers::Id("UI");
        // The command takes a plain pointer, so the material is a member that lives on after
        // Submit returns.
        cmd.material = material.get();
        list.AddQuad(cmd, corners, 0, uvs, color);
    }
};

class DemoOverlay : public Behaviour {
  public:
    // Not owned; BuildDemoScene points it at a source on the same node.
    SoundSource* sound = nullptr;
    ClipRef click;
    void OnOverlay() override {
        float h = static_cast<float>(Screen::height());
        // The box and label are placed from h and the button from 0, so they keep to opposite
        // edges at any window height.
        Overlay::Box({20, h - 90, 260, 70}, Color::Hex(0x000000, 0.35f));
        Overlay::Label(32, h - 30, "Driftgrid renderer");
        // Button is called before sound is tested, so it is drawn even when there is no sound to
        // play.
        if (Overlay::Button({20, 20, 160, 48}, "Click") && sound) sound->PlayOneShot(click);
    }
};

}  // namespace

void BuildDemoScene(Scene& scene) {
    TextureId disc = DiscTexture();

    Node* cam = scene.CreateNode("Main Camera");
    cam->tag = "MainCamera";
    cam->localPosition = {0, 0, -10};
    auto* camera = cam->AddBehaviour<Camera>();
    // Half the view's height: 10 units show, enough for an island whose radius stays within 3.55.
    camera->orthographicSize = 5;
    camera->clearColor = Color::Hex(0x3FA7D6);

    Node* island = scene.CreateNode("Island");
    auto* mesh = island->AddBehaviour<MeshRenderer>();
    mesh->mesh = IslandMesh();
    mesh->texture = StripeTexture();
    mesh->SetSortingLayer("Terrain");

    const uint32_t keyColours[] = {0xFFC93C, 0x3A86FF, 0x2FB344};
    for (int i = 0; i < 3; ++i) {
        Node* key = scene.CreateNode("Key");
        // The keys stand at x = -2.5, 0 and 2.5, turned by 0, 15 and 30. Only the middle one gets
        // the disc.
        key->localPosition = {-2.5f + 2.5f * i, -1.2f, -0.3f};
        key->localRotation = 15.0f * i;
        auto* sprite = key->AddBehaviour<SpriteRenderer>();
        sprite->texture = i == 1 ? disc : 0;
        sprite->color = Color::Hex(keyColours[i]);
        sprite->size = {1.1f, 1.1f};
        sprite->SetSortingLayer("OverTerrain");
    }

    Node* laser = scene.CreateNode("Laser");
    auto* line = laser->AddBehaviour<LineRenderer>();
    line->SetPositions({-4, 1.6f, -0.3f}, {4, 2.4f, -0.3f});
    line->SetWidth(0.35f);
    line->SetColor(Color::Hex(0xE63946));
    line->SetSortingLayer("OverTerrain");

    Node* fountain = scene.CreateNode("Fountain");
    fountain->localPosition = {0, 0.3f, -0.5f};
    auto* particles = fountain->AddBehaviour<ParticleSystem>();
    particles->texture = disc;
    particles->burstCount = 30;
    particles->emissionRate = 40;
    particles->spreadDegrees = 50;
    particles->speedMin = 3;
    particles->speedMax = 5;
    particles->lifetimeMin = 0.8f;
    particles->lifetimeMax = 1.2f;
    particles->startSize = 0.35f;
    particles->endSize = 0.1f;
    particles->gravity = {0, -6};
    particles->startColor = Color::Hex(0xFF5DA2);
    // The same pink with zero alpha, so particles fade out without changing hue.
    particles->endColor = Color::Hex(0xFF5DA2, 0);
    // A fixed seed repeats the same spray, which keeps screenshots of different runs comparable.
    particles->SetSeed(7);
    particles->SetSortingLayer("Particle");

    Node* cover = scene.CreateNode("Cover");
    cover->AddBehaviour<CoverShape>();

    Node* audio = scene.CreateNode("Audio");
    auto* music = audio->AddBehaviour<MusicSource>();
    music->clip = Audio::LoadMusic("main_menu");
    music->SetVolume(0.5f);
    music->Play();
    auto* overlay = audio->AddBehaviour<DemoOverlay>();
    overlay->sound = audio->AddBehaviour<SoundSource>();
    overlay->click = Audio::LoadSound("button");
}

}  // namespace dg
