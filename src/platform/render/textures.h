#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"

namespace dg {

// CPU-side pixels of every texture the game uses. The windowed backend
// uploads them to the GPU on first draw (and again after a change); the
// headless backend never does. Id 0 is a 4 x 4 white texture.
struct TextureData {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows from the top
    uint32_t revision = 0;      // grows on every change of the pixels
    bool placeholder = false;   // the asset was missing or unreadable
};

class Textures {
  public:
    // A generated sprite by name ("button_face" loads assets/sprites/button_face.png).
    // Missing or unreadable files are logged once and give a visible placeholder.
    static TextureId Load(const std::string& name);
    // A texture made at run time (glyph atlas, procedural pictures).
    static TextureId Create(const std::string& name, int width, int height,
                            std::vector<uint8_t> rgba);
    static void Update(TextureId id, std::vector<uint8_t> rgba);
    static const TextureData& Get(TextureId id);
    static size_t Count();
    static void Reset();  // tests
};

}  // namespace dg
