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
CourseBackground::~CourseBackground() = default;

uint32_t CourseBackground::Seed(const BackgroundModel& m) {
    // Each product is truncated on its own, then the sum wraps to 32 bits.
    int64_t sum = static_cast<int64_t>(m.islandSize * 100000.0f) +
                  static_cast<int64_t>(m.islandDensity * 100.0f) +
                  static_cast<int64_t>(m.cloudDensity * 1000000000.0f);
    return static_cast<uint32_t>(sum);
}

const BackgroundPalette& CourseBackground::PaletteFor(const BackgroundModel& model) {
    if (!Assets::assets || Assets::assets->palettes.empty()) return FallbackPalette();
    const auto& table = Assets::assets->palettes;
    int index = std::clamp(model.palette, 0, static_cast<int>(table.size()) - 1);
    return table[index];
}

float CourseBackground::CloudSpacing(float cloudDensity) {
    return 2.2f - 1.2f * cloudDensity;
}

void CourseBackground::Generate(const BackgroundModel& model) {
    Random& random = Random::Global();
    random.InitState(Seed(model));
    const BackgroundPalette& palette = PaletteFor(model);

    _veil = node().CreateChild("Overlay");
    _veil->localPosition = {40, 200, -1};
    _veil->localScale = {600, 600, 1};
    auto* veil = _veil->AddBehaviour<SpriteRenderer>();
    veil->SetSprite(Entities::entities ? Entities::entities->square.name : "square");
    veil->color = VEIL_COLOR;
    veil->SetSortingLayer("Background");

    float spacing = CloudSpacing(model.cloudDensity);
    std::vector<Vec2> samples =
        PoissonDiscSamples(random, FIELD_WIDTH, FIELD_HEIGHT, 15 * spacing, 30);
    std::vector<std::pair<float, Vec2>> keyed;
    keyed.reserve(samples.size());
    for (Vec2 p : samples) keyed.push_back({random.Value(), p});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = static_cast<size_t>(std::max(0.0f, model.cloudDensity) * samples.size());
    kept = std::min(kept, keyed.size());

    const std::vector<Template>* clouds = Assets::assets ? &Assets::assets->clouds : nullptr;
    for (size_t i = 0; i < kept && clouds && !clouds->empty(); ++i) {
        Vec2 p = keyed[i].second;
        const Template& tmpl = (*clouds)[random.Range(0, static_cast<int>(clouds->size()))];
        Node* cloud = scene().Instantiate(tmpl, &node());
        cloud->localPosition = {p.x - 40, p.y - 100, 0};
        float scale = spacing * random.Range(1.0f, 2.0f);
        cloud->localScale = {scale, scale, 1};
        if (auto* sprite = cloud->GetBehaviourInChildren<SpriteRenderer>(true))
            sprite->color = palette.cloudColor;
    }

    _mesh = std::make_unique<BackgroundMesh>(node(), model);
}

void CourseBackground::LateUpdate() {
    Camera* camera = Camera::main();
    if (!camera) return;
    Vec3 c = camera->node().WorldPosition();
    Vec3 own = node().WorldPosition();
    node().SetWorldPosition({PARALLAX * c.x, PARALLAX * c.y, own.z});
}

}  // namespace dg
