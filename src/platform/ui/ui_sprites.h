#pragma once
#include <string>

#include "platform/render/draw_list.h"
#include "platform/ui/ui_atlas.h"

namespace dg {

// A UI picture: where its pixels are and how it stretches.
struct UISprite {
    std::string name;
    TextureId texture = 0;
    UIAtlas::Entry entry = -1;  // in the UI atlas, or -1 for a texture of its own
    int width = 0, height = 0;  // pixels
    // 9-slice borders in pixels: the edges that keep their size when stretched.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    // A soft shadow's margin around the visible body, pixels: images draw it
    // outside their rectangle so the body fills the rectangle.
    float padLeft = 0, padBottom = 0, padRight = 0, padTop = 0;
    Vec2 pivot{0.5f, 0.5f};  // from the bottom left
    bool placeholder = false;

    bool sliced() const { return borderLeft + borderBottom + borderRight + borderTop > 0; }
    AtlasRegion region() const;  // texture coordinates of the whole picture
    TextureId drawTexture() const;
};

// UI pictures by asset name. Small pictures go into the shared UI atlas on
// first use; their borders and pivots come from the sprite manifest
// (sprites/manifest.txt) when it lists them, or from SetBorder.
class UISprites {
  public:
    static const UISprite& Get(const std::string& name);
    static void SetBorder(const std::string& name, float left, float bottom, float right,
                          float top);
    static void Reset();
};

}  // namespace dg
