/*
 * Keeps one square RGBA image in memory, packs pictures and glyphs into it, and mirrors it into a
 * registered texture. Adding an entry copies its pixels into the image at once but only marks it
 * dirty; the texture is created on demand and refreshed by Upload. An entry number is an index
 * into the item list and survives a repack, while positions and the texture id may change. The
 * functions share the one Atlas from A(), which starts itself on first use and again after Reset.
 */
#include "platform/ui/ui_atlas.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <vector>

#include "platform/log.h"
#include "platform/render/textures.h"

namespace dg {

namespace {
constexpr int kGutter = 2;
constexpr int kFirstSize = 1024;
// Also serves to check that a kept texture id still refers to the atlas in the registry.
const char* const kName = "ui_atlas";

// An item keeps its own pixels after packing, because Repack redraws the whole image from them.
struct Item {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    int x = 0, y = 0;  // top-left of the pixels (inside the gutter)
};

struct Atlas {
    int size = 0;
    std::vector<uint8_t> pixels;
    std::vector<Item> items;
    // Working memory of the packer: context points into it, so only Begin may resize it, as it
    // sets the context up again.
    std::vector<stbrp_node> nodes;
    stbrp_context context{};
    TextureId id = 0;
    bool hasTexture = false;
    bool dirty = false;
    bool fullReported = false;

    // Leaves a blank image and an empty packer; items keep their old positions until Repack sets
    // new ones. One node per pixel of width keeps stb_rect_pack from running out of nodes.
    void Begin(int newSize) {
        size = newSize;
        pixels.assign(static_cast<size_t>(size) * size * 4, 0);
        nodes.resize(size);
        stbrp_init_target(&context, size, size, nodes.data(), size);
        hasTexture = false;
        dirty = true;
    }

    void Blit(const Item& it) {
        // Copy with the edge rows and columns repeated into the gutter.
        for (int y = -kGutter; y < it.height + kGutter; ++y) {
            // Clamping picks the nearest edge pixel: with height 8, rows -2 and -1 read row 0, and
            // rows 8 and 9 read row 7.
            int sy = std::clamp(y, 0, it.height - 1);
            for (int x = -kGutter; x < it.width + kGutter; ++x) {
                int sx = std::clamp(x, 0, it.width - 1);
                const uint8_t* s = &it.rgba[(static_cast<size_t>(sy) * it.width + sx) * 4];
                uint8_t* d = &pixels[(static_cast<size_t>(it.y + y) * size + it.x + x) * 4];
                std::copy(s, s + 4, d);
            }
        }
        dirty = true;
    }

    bool Pack(std::vector<stbrp_rect>& rects) {
        return stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 1;
    }

    // The rectangle includes the gutter on both sides, so an 8 by 8 item asks for 12 by 12.
    static stbrp_rect RectOf(const Item& it, int index) {
        stbrp_rect r{};
        r.id = index;
        r.w = it.width + 2 * kGutter;
        r.h = it.height + 2 * kGutter;
        return r;
    }

    // Packs every item into a texture of `newSize`; false when they do not fit.
    bool Repack(int newSize) {
        Begin(newSize);
        std::vector<stbrp_rect> rects;
        for (size_t i = 0; i < items.size(); ++i) rects.push_back(RectOf(items[i], int(i)));
        // On failure the image is blank, so the caller must repack at some size before using it.
        if (!Pack(rects)) return false;
        for (auto& r : rects) {
            Item& it = items[r.id];
            it.x = r.x + kGutter;
            it.y = r.y + kGutter;
            Blit(it);
        }
        return true;
    }

    UIAtlas::Entry Add(Item item) {
        // Start itself calls Add for the white block, but Begin has set size by then, so the
        // recursion stops there.
        if (size == 0) Start();
        if (item.width <= 0 || item.height <= 0) return -1;
        int index = static_cast<int>(items.size());
        std::vector<stbrp_rect> one{RectOf(item, index)};
        items.push_back(std::move(item));
        // The packer remembers what it has placed, so a new item goes into the space left over and
        // nothing else moves.
        if (Pack(one)) {
            items.back().x = one[0].x + kGutter;
            items.back().y = one[0].y + kGutter;
            Blit(items.back());
            return index;
        }
        // Quads drawn earlier this frame still use the old texture: finish it.
        if (hasTexture && dirty && id < Textures::Count() && Textures::Get(id).name == kName)
            Textures::Update(id, pixels);
        // From 1024 this tries 2048, then 4096. The newcomer is already in items, so a successful
        // repack places it too.
        for (int s = size * 2; s <= UIAtlas::kMaxSize; s *= 2)
            if (Repack(s)) return index;
        // Even the largest texture is full: drop the newcomer, keep the rest.
        items.pop_back();
        // After a failed attempt size is the last one tried and the image is blank, so the
        // remaining items have to be packed again.
        Repack(size);
        if (!fullReported) Log::Error("the UI atlas is full; some pictures or glyphs are missing");
        fullReported = true;
        return -1;
    }

    void Start() {
        Begin(kFirstSize);
        Item white;
        white.width = white.height = 8;
        white.rgba.assign(8 * 8 * 4, 255);
        Add(std::move(white));  // entry 0
    }

    TextureId Texture() {
        if (size == 0) Start();
        bool valid = hasTexture && id < Textures::Count() && Textures::Get(id).name == kName &&
                     Textures::Get(id).width == size;
        if (!valid) {
            id = Textures::Create(kName, size, size, pixels);
            hasTexture = true;
            // Create was given the current pixels, so Upload need not send them again.
            dirty = false;
        }
        return id;
    }
};

Atlas& A() {
    static Atlas a;
    return a;
}
}  // namespace

UIAtlas::Entry UIAtlas::AddPicture(int width, int height, const uint8_t* rgba) {
    Item it;
    it.width = width;
    it.height = height;
    if (width > 0 && height > 0)
        it.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return A().Add(std::move(it));
}

UIAtlas::Entry UIAtlas::AddCoverage(int width, int height, const uint8_t* coverage) {
    Item it;
    it.width = width;
    it.height = height;
    if (width > 0 && height > 0) {
        it.rgba.resize(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            it.rgba[i * 4 + 0] = it.rgba[i * 4 + 1] = it.rgba[i * 4 + 2] = 255;
            it.rgba[i * 4 + 3] = coverage[i];
        }
    }
    // Glyph edges fade to nothing: a transparent gutter, not a repeated edge.
    Item padded;
    // One clear pixel on each side: a 10 by 12 glyph becomes a 12 by 14 entry, and Region covers
    // that border too.
    padded.width = width + 2;
    padded.height = height + 2;
    padded.rgba.assign(static_cast<size_t>(padded.width) * padded.height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy_n(&it.rgba[(static_cast<size_t>(y) * width + x) * 4], 4,
                        &padded.rgba[(static_cast<size_t>(y + 1) * padded.width + x + 1) * 4]);
    Entry e = A().Add(std::move(padded));
    return e;
}

AtlasRegion UIAtlas::Region(Entry entry) {
    Atlas& a = A();
    if (a.size == 0) a.Start();
    // An entry of -1, or one out of range, falls back to the white block.
    if (entry < 0 || entry >= static_cast<int>(a.items.size())) entry = 0;
    const Item& it = a.items[entry];
    // In a 1024 atlas, an 8 by 8 item at x 2, y 2 gets u from 2/1024 to 10/1024 and v from 1 -
    // 10/1024 to 1 - 2/1024.
    float inv = 1.0f / static_cast<float>(a.size);
    // Pixel rows run from the top; v runs up from the bottom row.
    return {it.x * inv, 1 - (it.y + it.height) * inv, (it.x + it.width) * inv, 1 - it.y * inv};
}

Vec2 UIAtlas::WhiteUV() {
    AtlasRegion r = Region(0);
    return {(r.u0 + r.u1) * 0.5f, (r.v0 + r.v1) * 0.5f};
}

TextureId UIAtlas::texture() {
    return A().Texture();
}

int UIAtlas::size() {
    if (A().size == 0) A().Start();
    return A().size;
}

void UIAtlas::Upload() {
    Atlas& a = A();
    // Texture comes first: if it has to create the texture it clears dirty, and no second upload
    // follows.
    TextureId id = a.Texture();
    if (!a.dirty) return;
    Textures::Update(id, a.pixels);
    a.dirty = false;
}

void UIAtlas::Reset() {
    // The new size of 0 makes the next use start over, so entry numbers handed out earlier no
    // longer hold.
    A() = Atlas();
}

}  // namespace dg
