/*
 * Loads UI pictures by name and caches them with their borders, padding and pivot. The first Get
 * reads the manifest; the first Get of a name loads its texture, copies small pictures into the UI
 * atlas and applies the layout values. SetBorder records an override and also updates a picture
 * already loaded. When drawing, region and drawTexture must be used together, since both depend on
 * whether the picture has an atlas entry.
 */
#include "platform/ui/ui_sprites.h"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/paths.h"
#include "platform/render/textures.h"

namespace dg {

namespace {
// Bigger pictures keep their own texture rather than crowd the atlas.
constexpr int kAtlasLimit = 512;

struct ManifestEntry {
    float slice[4] = {0, 0, 0, 0};  // left, top, right, bottom as the manifest writes them
    float pad[4] = {0, 0, 0, 0};    // the same order
    Vec2 pivotFromTop{0.5f, 0.5f};
};

// The overrides are kept apart from the sprites, so a border can be set before its picture is
// loaded.
struct Registry {
    bool manifestRead = false;
    std::map<std::string, ManifestEntry> manifest;
    std::map<std::string, UISprite> sprites;
    std::map<std::string, ManifestEntry> overrides;
};

Registry& R() {
    static Registry r;
    return r;
}

// Reads numbers with one separator character between them, as in "4,4,8,8". False when one is
// missing, and out may then be partly written.
bool ParseFloats(const std::string& text, float* out, int count) {
    std::stringstream in(text);
    for (int i = 0; i < count; ++i) {
        if (!(in >> out[i])) return false;
        char comma;
        if (i + 1 < count && !(in >> comma)) return false;
    }
    return true;
}

// Lines: "sprite name file size=WxH slice=l,t,r,b pad=l,t,r,b pivot=x,y" (the
// leading kind word may be missing); '#' starts a comment.
void ReadManifest(Registry& r) {
    // Set before opening, so a missing manifest is not looked for again until Reset.
    r.manifestRead = true;
    std::ifstream in(Paths::Asset("sprites/manifest.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream words(line);
        std::vector<std::string> plain;
        ManifestEntry e;
        std::string word;
        while (words >> word) {
            auto eq = word.find('=');
            if (eq == std::string::npos) {
                plain.push_back(word);
                continue;
            }
            std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            // Parsed into a temporary first, so a malformed value leaves the entry's defaults
            // untouched.
            float v[4];
            if (key == "slice" && ParseFloats(value, v, 4)) std::copy(v, v + 4, e.slice);
            if (key == "pad" && ParseFloats(value, v, 4)) std::copy(v, v + 4, e.pad);
            if (key == "pivot" && ParseFloats(value, v, 2)) e.pivotFromTop = {v[0], v[1]};
        }
        if (plain.size() >= 3 && plain[0] != "sprite") continue;  // another kind of asset
        if (plain.empty()) continue;
        // With three plain words the name is the second, as in "sprite name file"; with fewer it
        // is the first. A repeated name replaces the earlier entry.
        r.manifest[plain.size() >= 3 ? plain[1] : plain[0]] = e;
    }
}

void ApplyLayout(UISprite& s, const ManifestEntry& e) {
    s.borderLeft = e.slice[0];
    s.borderTop = e.slice[1];
    s.borderRight = e.slice[2];
    s.borderBottom = e.slice[3];
    s.padLeft = e.pad[0];
    s.padTop = e.pad[1];
    s.padRight = e.pad[2];
    s.padBottom = e.pad[3];
    // The manifest measures the pivot from the top, UISprite from the bottom: 0.25 becomes 0.75.
    s.pivot = {e.pivotFromTop.x, 1 - e.pivotFromTop.y};
}

UISprite LoadSprite(Registry& r, const std::string& name) {
    UISprite s;
    s.name = name;
    s.texture = Textures::Load(name);
    const TextureData& data = Textures::Get(s.texture);
    s.width = data.width;
    s.height = data.height;
    s.placeholder = data.placeholder;
    // Both sides must fit: 512 by 512 goes in, 513 by 10 does not. If the atlas has no room the
    // entry is -1 as well, and the picture draws from its own texture.
    if (data.width <= kAtlasLimit && data.height <= kAtlasLimit)
        s.entry = UIAtlas::AddPicture(data.width, data.height, data.rgba.data());
    if (auto it = r.manifest.find(name); it != r.manifest.end()) ApplyLayout(s, it->second);
    // Applied after the manifest, so values from SetBorder win.
    if (auto it = r.overrides.find(name); it != r.overrides.end()) ApplyLayout(s, it->second);
    return s;
}
}  // namespace

AtlasRegion UISprite::region() const {
    // Asked of the atlas each time, because a repack moves entries.
    if (entry >= 0) return UIAtlas::Region(entry);
    return {0, 0, 1, 1};
}

TextureId UISprite::drawTexture() const {
    return entry >= 0 ? UIAtlas::texture() : texture;
}

const UISprite& UISprites::Get(const std::string& name) {
    Registry& r = R();
    if (!r.manifestRead) ReadManifest(r);
    auto it = r.sprites.find(name);
    // Inserting into a std::map does not move its elements, so references returned earlier stay
    // valid until Reset.
    if (it == r.sprites.end()) it = r.sprites.emplace(name, LoadSprite(r, name)).first;
    return it->second;
}

void UISprites::SetBorder(const std::string& name, float left, float bottom, float right,
                          float top) {
    Registry& r = R();
    ManifestEntry e;
    e.slice[0] = left;
    e.slice[1] = top;
    e.slice[2] = right;
    e.slice[3] = bottom;
    // An override replaces the whole layout, so the padding and pivot of a known manifest entry
    // are carried over and only the borders change.
    if (auto m = r.manifest.find(name); m != r.manifest.end()) {
        e.pivotFromTop = m->second.pivotFromTop;
        std::copy(m->second.pad, m->second.pad + 4, e.pad);
    }
    r.overrides[name] = e;
    if (auto it = r.sprites.find(name); it != r.sprites.end()) ApplyLayout(it->second, e);
}

void UISprites::Reset() {
    // Drops the overrides as well, so borders set in code must be set again.
    R() = Registry();
}

}  // namespace dg
