#pragma once
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/render/batcher.h"
#include "platform/render/draw_list.h"
#include "platform/render/mat4.h"
#include "platform/render/texture_look.h"
#include "platform/window/gl_program.h"

namespace dg {

class Material;

// Draws a frame's DrawList with GL 3.3 core calls that GLES 3.0 also has:
// one vertex and one index stream per frame, one draw call per batch,
// straight alpha blending, no depth test (the sorted order decides), no
// culling (meshes may wind either way).
class GlRenderer {
  public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Init(std::string& error);

    struct View {
        Mat4 world;                        // the camera's view-projection
        float x = 0, y = 0, w = 1, h = 1;  // the camera's viewport, pixels
        bool reorderWorld = true;          // false under a perspective camera
        Color clear{0, 0, 0, 1};           // what the frame starts as
    };
    // Clears the bound framebuffer of `width` x `height` pixels and draws
    // the list into it.
    void Draw(const DrawList& list, const View& view, int width, int height, float time);

    int lastBatchCount() const { return static_cast<int>(_frame.batches.size()); }

  private:
    struct Texture {
        GLuint id = 0;
        uint32_t revision = 0;
        bool valid = false;
        TextureLook look;
    };
    Texture& TextureFor(uint32_t id);
    // Whether a batch covers what is under it wholly, so blending would
    // only cost a read of every pixel it covers.
    bool Opaque(const DrawBatch& batch, const DrawCommand& c, const GlProgram& program,
                const Texture& texture) const;
    GlProgram& ProgramFor(const Material* material);
    // Whether the batch is drawn in one colour whatever its texture holds.
    bool DrawsFlat(const DrawCommand& c, const Texture& texture);

    GLuint _vao = 0, _vbo = 0, _ibo = 0;
    GLuint _clampSampler = 0, _repeatSampler = 0;
    std::map<std::string, std::unique_ptr<GlProgram>> _programs;
    std::vector<std::string> _warnedShaders;
    std::vector<GLuint> _ownAlphaPrograms;  // their alpha is not the inputs' product
    std::vector<GLuint> _plainPrograms;     // texture times colour times tint, nothing more
    std::unique_ptr<GlProgram> _flat;       // colour times tint, for a plain texture
    std::vector<Texture> _textures;
    BatchedFrame _frame;
};

}  // namespace dg
