/*
 * Hands out texture ids that are plain indexes into one process-wide vector, with a mutex taken
 * around every use. Load looks in the name map first and reads the disk only on a miss, while
 * Create appends whatever pixels it is given. Both swap bad input for a checkered placeholder, so
 * a caller gets a drawable id either way. Entries are not removed singly: Reset drops the whole
 * table and puts the white texture back at index 0.
 */
#include "platform/render/textures.h"

#include <stb_image.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/log.h"
#include "platform/paths.h"

namespace dg {

namespace {
// Worlds on other threads (a ghost) load the sprites of what they spawn, so
// every use takes the lock. A texture's data never moves once made, so a
// reference handed out stays good after the lock is gone.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<TextureData>> textures;
    std::map<std::string, TextureId> byName;
    Registry() { Reset(); }
    void Reset() {
        textures.clear();
        byName.clear();
        auto white = std::make_unique<TextureData>();
        white->name = "white";
        white->width = white->height = 4;
        white->rgba.assign(4 * 4 * 4, 255);
        textures.push_back(std::move(white));
    }
};

Registry& R() {
    static Registry r;
    return r;
}

// Magenta and black checks: impossible to miss on screen.
std::unique_ptr<TextureData> Placeholder(const std::string& name) {
    auto t = std::make_unique<TextureData>();
    t->name = name;
    t->width = t->height = 16;
    t->placeholder = true;
    t->rgba.resize(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Cells are 4 texels wide: x = 5, y = 2 gives 1 + 0, odd, so black; x = 5, y = 6 gives
            // 1 + 1, even, so magenta.
            bool on = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t* p = &t->rgba[(y * 16 + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    return t;
}
}  // namespace

// The lock is held through decoding, so two threads asking for the same new name cannot both add
// it.
TextureId Textures::Load(const std::string& name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    std::string path = Paths::Asset("sprites/" + name + ".png");
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which the size computed
    // below relies on.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    std::unique_ptr<TextureData> t;
    if (!pixels || w <= 0 || h <= 0) {
        Log::Error("missing or unreadable picture " + path + "; drawing a placeholder");
        t = Placeholder(name);
    } else {
        t = std::make_unique<TextureData>();
        t->name = name;
        t->width = w;
        t->height = h;
        t->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    }
    if (pixels) stbi_image_free(pixels);
    TextureId id = static_cast<TextureId>(r.textures.size());
    r.textures.push_back(std::move(t));
    // Placeholders are remembered too, so a failed name is neither read nor logged again until
    // Reset.
    r.byName[name] = id;
    return id;
}

// The name is not entered in the map: Load never finds this texture, and creating the same name
// twice gives two ids.
TextureId Textures::Create(const std::string& name, int width, int height,
                           std::vector<uint8_t> rgba) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto t = std::make_unique<TextureData>();
    t->name = name;
    // A 2 x 3 picture must bring exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log::Error("texture " + name + " has inconsistent pixels; drawing a placeholder");
        t = Placeholder(name);
    } else {
        t->width = width;
        t->height = height;
        t->rgba = std::move(rgba);
    }
    TextureId id = static_cast<TextureId>(r.textures.size());
    r.textures.push_back(std::move(t));
    return id;
}

void Textures::Update(TextureId id, std::vector<uint8_t> rgba) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    // Id 0 stays white, since Get falls back on it for unknown ids.
    if (id == 0 || id >= r.textures.size()) return;
    TextureData& t = *r.textures[id];
    if (rgba.size() != t.rgba.size()) return;
    t.rgba = std::move(rgba);
    ++t.revision;
}

const TextureData& Textures::Get(TextureId id) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    return id < r.textures.size() ? *r.textures[id] : *r.textures[0];
}

size_t Textures::Count() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    return r.textures.size();
}
// Ids and references handed out earlier are void afterwards: the next texture made gets id 1
// again.
void Textures::Reset() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    r.Reset();
}

}  // namespace dg
