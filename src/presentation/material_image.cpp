/*
 * Gives single interface rectangles their own material by tagging them with a private texture. An
 * image takes a marker when built, Populate emits its quad with that marker, and Submit finds the
 * command by texture and attaches the material. The live and free lists are static and have no
 * locks, so images and the pass belong on one thread.
 */
#include "presentation/material_image.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/textures.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/ui_mesh.h"

namespace dg {

namespace {
std::vector<MaterialImage*>& Live() {
    static std::vector<MaterialImage*> live;
    return live;
}
// One small white texture per image, reused by the next image once freed.
std::vector<TextureId>& FreeMarkers() {
    static std::vector<TextureId> free;
    return free;
}
TextureId NewMarker() {
    auto& free = FreeMarkers();
    if (!free.empty()) {
        TextureId id = free.back();
        free.pop_back();
        return id;
    }
    static int count = 0;
    return Textures::Create("ui_material_" + std::to_string(++count), 4, 4,
                            std::vector<uint8_t>(4 * 4 * 4, 255));
}
}  // namespace

MaterialImage::MaterialImage() : _marker(NewMarker()) {
    Live().push_back(this);
}

MaterialImage::~MaterialImage() {
    // Leaves the live list before giving the marker back, so a marker never has two live owners.
    std::erase(Live(), this);
    FreeMarkers().push_back(_marker);
}

void MaterialImage::Populate(UIMesh& mesh, const UIVisit& visit) {
    Color c = color.WithAlpha(color.a * visit.alpha);
    if (c.a <= 0) return;
    const Rect& r = visit.rect;
    const Affine& m = visit.toPixels;
    Vec2 corners[4] = {m.Apply(r.min()), m.Apply(Vec2{r.xMax(), r.y}), m.Apply(r.max()),
                       m.Apply(Vec2{r.x, r.yMax()})};
    Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.Quad(_marker, corners, uvs, c);
    // Alone in its command, so the material reaches only this quad.
    mesh.Flush();
}

void MaterialPass::Submit(DrawList& list) {
    const auto& live = Live();
    if (live.empty()) return;
    for (DrawCommand& c : list.commands()) {
        // World-space commands and those that already carry a material stay as they are.
        if (c.space != DrawSpace::Screen || c.material) continue;
        auto it = std::find_if(live.begin(), live.end(),
                               [&](const MaterialImage* i) { return i->marker() == c.texture; });
        // The command gets a bare pointer, so the material must live until the list has been
        // drawn.
        if (it != live.end()) c.material = (*it)->material.get();
    }
}

}  // namespace dg
