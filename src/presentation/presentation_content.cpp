/*
 * Fills slots of the asset table with widget templates, music entries, background palettes and
 * cloud templates. The functions share no state and write different fields, so their order does
 * not matter. Each assigns whole fields, so a second run replaces the earlier content instead of
 * adding to it.
 */
#include "presentation/presentation_content.h"

#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/button_effect.h"
#include "presentation/cloud.h"
#include "presentation/popup_ui.h"
#include "services/assets.h"

namespace dg {

void RegisterWidgetTemplates(Assets& a) {
    a.popupUI = PopupUI::Template_();
    a.buttonEffect = ButtonEffect::Template_();
}

void RegisterMusic(Assets& a) {
    a.mainMenuMusic = {"main_menu", 0};
    a.bossMusic = {"boss", 0};
    a.editorMusic = {"editor", 0};
    a.onlineMusic = {"online", 0};
    // One per palette, in palette order.
    a.courseMusic = {{"course_lagoon", 0},
                     {"course_dusk", 0},
                     {"course_coral", 0},
                     {"course_storm", 0},
                     {"course_volcano", 0}};
}

// The row order ties this list to courseMusic in RegisterMusic: index 3 is storm in both. A
// palette added, removed or moved here needs the same change there.
void RegisterPalettes(Assets& a) {
    auto palette = [](uint32_t water, uint32_t sand, uint32_t ground, uint32_t cloud) {
        return BackgroundPalette{Color::Hex(water), Color::Hex(sand), Color::Hex(ground),
                                 Color::Hex(cloud)};
    };
    a.palettes = {
        palette(0x3FA7D6, 0xF4E3B2, 0x7BC96F, 0xFFFFFF),  // lagoon
        palette(0x3D5A98, 0xE8C39E, 0x5E9E6E, 0xF2E6FF),  // dusk
        palette(0x2EC4B6, 0xFFE8B8, 0x9BD770, 0xFFFFFF),  // coral
        palette(0x2F4858, 0xC9B79C, 0x55775A, 0xD9E2EC),  // storm
        palette(0x33415C, 0x6D597A, 0xB56576, 0xEAAC8B),  // volcano
    };
}

namespace {
// A cloud picture `width` world units wide at scale 1, drifting up the sea.
Template CloudTemplate(const std::string& sprite, Vec2 size) {
    // The sprite name and size are captured by value, so the build function stays usable after
    // this call has returned and its arguments are gone.
    return Template{"Cloud", [sprite, size](Node& root) {
                        auto* renderer = root.AddBehaviour<SpriteRenderer>();
                        renderer->SetSprite(sprite);
                        renderer->size = size;
                        renderer->SetSortingLayer("Background");
                        root.AddBehaviour<Cloud>();
                    }};
}
}  // namespace

void RegisterCloudTemplates(Assets& a) {
    a.clouds = {CloudTemplate("cloud_1", {12.8f, 8}), CloudTemplate("cloud_2", {14.4f, 6.4f}),
                CloudTemplate("cloud_3", {9.6f, 8})};
}

}  // namespace dg
