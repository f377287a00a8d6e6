/*
 * Builds the scenery as children of one node and then shifts that node with the camera. Generate
 * seeds the global random source, places the veil, scatters the clouds of the middle field and
 * then builds the mesh. Widen later adds bands on both sides through the same PlaceClouds, but
 * with random sources of its own; it needs the mesh, so it does nothing before Generate.
 * _cloudSpots carries the cloud positions from one call to the next, which keeps neighbouring
 * bands from crowding each other.
 */
#include "presentation/course_background.h"

#include <algorithm>
#include <cmath>

#include "course/entities.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "presentation/background_mesh.h"
#include "presentation/poisson_disc.h"
#include "services/assets.h"
#include "services/background_palette.h"

namespace dg {

namespace {
constexpr float FIELD_WIDTH = 80, FIELD_HEIGHT = 600;
constexpr float VEIL_SIZE = 600;
constexpr Color VEIL_COLOR = Color::Hex(0xB9B9B9, 0.21f);

const BackgroundPalette& FallbackPalette() {
    static const BackgroundPalette lagoon{Color::Hex(0x3FA7D6), Color::Hex(0xF4E3B2),
                                          Color::Hex(0x7BC96F), Color::Hex(0xFFFFFF)};
    return lagoon;
}
}  // namespace

CourseBackground::CourseBackground() {
    _hooks = 0;
}
// Defined here because the unique_ptr needs the complete BackgroundMesh type to delete it.
CourseBackground::~CourseBackground() = default;

// Island size 0.5, island density 1 and cloud density 0.5 give 50000 + 100 + 500000000 =
// 500050100. The sum is 64 bits wide because the cloud term alone passes the signed 32-bit range
// from a density of about 2.15.
uint32_t CourseBackground::Seed(const BackgroundModel& m) {
    // Each product is truncated on its own, then the sum wraps to 32 bits.
    int64_t sum = static_cast<int64_t>(m.islandSize * 100000.0f) +
                  static_cast<int64_t>(m.islandDensity * 100.0f) +
                  static_cast<int64_t>(m.cloudDensity * 1000000000.0f);
    return static_cast<uint32_t>(sum);
}

const BackgroundPalette& CourseBackground::PaletteFor(const BackgroundModel& model) {
    // An empty table has to leave here, since the clamp below would get an upper bound of -1.
    if (!Assets::assets || Assets::assets->palettes.empty()) return FallbackPalette();
    const auto& table = Assets::assets->palettes;
    int index = std::clamp(model.palette, 0, static_cast<int>(table.size()) - 1);
    return table[index];
}

float CourseBackground::CloudSpacing(float cloudDensity) {
    // A factor that shrinks as density grows: 2.2 at 0, 1.6 at 0.5 and 1 at 1. PlaceClouds
    // multiplies it by 15, so density 0.5 keeps clouds 24 units apart.
    return 2.2f - 1.2f * cloudDensity;
}

void CourseBackground::Generate(const BackgroundModel& model) {
    _model = model;
    _bands = 0;
    _cloudSpots.clear();
    Random& random = Random::Global();
    random.InitState(Seed(model));

    _veil = node().CreateChild("Overlay");
    _veil->localPosition = {40, 200, -1};
    _veil->localScale = {VEIL_SIZE, VEIL_SIZE, 1};
    auto* veil = _veil->AddBehaviour<SpriteRenderer>();
    veil->SetSprite(Entities::entities ? Entities::entities->square.name : "square");
    veil->color = VEIL_COLOR;
    veil->SetSortingLayer("Background");

    // Starting at x = -40 centres the 80-unit field on this node; it runs from y = -100 to 500.
    PlaceClouds(random, {-FIELD_WIDTH / 2, -100});

    _mesh = std::make_unique<BackgroundMesh>(node(), model);
}

void CourseBackground::PlaceClouds(Random& random, Vec2 origin) {
    const BackgroundPalette& palette = PaletteFor(_model);
    float spacing = CloudSpacing(_model.cloudDensity);
    std::vector<Vec2> samples =
        PoissonDiscSamples(random, FIELD_WIDTH, FIELD_HEIGHT, 15 * spacing, 30);
    std::vector<std::pair<float, Vec2>> keyed;
    keyed.reserve(samples.size());
    // Sorting by a random key shuffles the samples, so cutting the list short thins the whole area
    // instead of keeping only the spots grown first. The stable sort leaves equal keys in sample
    // order.
    for (Vec2 p : samples) keyed.push_back({random.Value(), p});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Density 0.5 keeps 45 of 90 samples. A negative density keeps none, and one above 1 is capped
    // at the list's size on the next line.
    size_t kept = static_cast<size_t>(std::max(0.0f, _model.cloudDensity) * samples.size());
    kept = std::min(kept, keyed.size());

    const std::vector<Template>* clouds = Assets::assets ? &Assets::assets->clouds : nullptr;
    // Taken before the loop because the list grows inside it; only spots from earlier calls are
    // tested.
    const size_t before = _cloudSpots.size();
    const float apart = 15 * spacing;
    for (size_t i = 0; i < kept && clouds && !clouds->empty(); ++i) {
        Vec2 p = origin + keyed[i].second;
        // Samples keep apart within a band; across a band's edge, the newer
        // band gives way.
        if (std::any_of(_cloudSpots.begin(),
                        _cloudSpots.begin() + static_cast<std::ptrdiff_t>(before),
                        [&](Vec2 q) { return Distance(p, q) < apart; }))
            continue;
        _cloudSpots.push_back(p);
        // A spot rejected above never gets here, so it uses up no draws for template or scale.
        const Template& tmpl = (*clouds)[random.Range(0, static_cast<int>(clouds->size()))];
        Node* cloud = scene().Instantiate(tmpl, &node());
        cloud->localPosition = {p.x, p.y, 0};
        float scale = spacing * random.Range(1.0f, 2.0f);
        cloud->localScale = {scale, scale, 1};
        if (auto* sprite = cloud->GetBehaviourInChildren<SpriteRenderer>(true))
            sprite->color = palette.cloudColor;
    }
}

void CourseBackground::Widen(float halfWidth) {
    if (!_mesh) return;
    // Band k (from 1) lies outside band k - 1 on either side; they go on to
    // half a band past the view's edge, since islands from further out
    // would reach in.
    while (FIELD_WIDTH * static_cast<float>(_bands) < halfWidth) {
        ++_bands;
        for (int side : {1, -1}) {
            // Each band and side from its own seed, so the picture does not
            // depend on how the window grew, and the global source is left alone.
            uint32_t code = static_cast<uint32_t>(2 * _bands + (side > 0 ? 1 : 0));
            Random random(Seed(_model) ^ (code * 0x9E3779B9u));
            float inner = FIELD_WIDTH / 2 + FIELD_WIDTH * static_cast<float>(_bands - 1);
            // Band 1 starts at 40 on the right and at -120 on the left.
            int xMin = static_cast<int>(side > 0 ? inner : -inner - FIELD_WIDTH);
            _mesh->Widen(random, xMin, xMin + static_cast<int>(FIELD_WIDTH));
            PlaceClouds(random, {static_cast<float>(xMin), -100});
        }
    }
    // The veil stays centred where it was and covers the bands too.
    if (_veil) {
        // Counts one band more than was drawn. With 2 bands the reach is 280, and as the veil sits
        // 40 off the middle its scale becomes 2 * (280 + 40) = 640.
        float reach = FIELD_WIDTH / 2 + FIELD_WIDTH * static_cast<float>(_bands + 1);
        _veil->localScale.x = std::max(VEIL_SIZE, 2 * (reach + std::fabs(_veil->localPosition.x)));
    }
}

void CourseBackground::LateUpdate() {
    Camera* camera = Camera::main();
    if (!camera) return;
    Vec3 c = camera->node().WorldPosition();
    Vec3 own = node().WorldPosition();
    // When the camera moves 4 units the picture follows by 3, so it slides back by 1 in the view.
    // Its own depth is kept.
    node().SetWorldPosition({PARALLAX * c.x, PARALLAX * c.y, own.z});
}

}  // namespace dg
