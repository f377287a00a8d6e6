/*
 * Turns a draw list into GL calls. Init builds the programs, the vertex layout and two samplers,
 * and must succeed before Draw. Draw has the list grouped into batches, looks for a veil that
 * covers the whole frame, clears, uploads one vertex and one index stream, then issues the batches
 * in order, switching program, viewport and blending only where they change. Two shortcuts depend
 * on what a texture holds: one of a single colour can be drawn without sampling, and a batch that
 * hides everything under it is drawn without blending.
 */
#include "platform/window/gl_renderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/log.h"
#include "platform/render/covering_veil.h"
#include "platform/render/material.h"
#include "platform/render/texture_look.h"
#include "platform/render/textures.h"
#include "platform/window/shaders.h"

namespace dg {

namespace {
// Multiplies channel by channel; the veil search and the flat path share it, so both work with the
// same colour.
Color Tinted(Color tint, Color texel) {
    return {tint.r * texel.r, tint.g * texel.g, tint.b * texel.b, tint.a * texel.a};
}
}  // namespace

GlRenderer::~GlRenderer() {
    for (Texture& t : _textures)
        if (t.id) glDeleteTextures(1, &t.id);
    if (_clampSampler) glDeleteSamplers(1, &_clampSampler);
    if (_repeatSampler) glDeleteSamplers(1, &_repeatSampler);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

bool GlRenderer::Init(std::string& error) {
    for (int i = 0; i < kShaderCount; ++i) {
        auto program = std::make_unique<GlProgram>();
        if (!program->Build(kShaders[i].name, kVertexShader, WithVeil(kShaders[i].fragment).c_str(),
                            error))
            return false;
        // Kept by program id so that Opaque can refuse them: their output may be see-through even
        // when vertex, texture and tint alphas are all 1.
        if (!kShaders[i].alphaFromInputs) _ownAlphaPrograms.push_back(program->id());
        // Shaders that share the first entry's fragment source count as plain, so the first entry
        // of kShaders must stay one that only multiplies texture, colour and tint.
        if (kShaders[i].fragment == kShaders[0].fragment) _plainPrograms.push_back(program->id());
        _programs[kShaders[i].name] = std::move(program);
    }
    _flat = std::make_unique<GlProgram>();
    if (!_flat->Build("flat", kVertexShader, WithVeil(kFlatFragment).c_str(), error)) return false;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // The vertex array records this index buffer binding and, through the pointer calls below, the
    // vertex buffer, so binding _vao in Draw brings the whole layout back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, r)));
    glBindVertexArray(0);

    GLuint samplers[2];
    glGenSamplers(2, samplers);
    _clampSampler = samplers[0];
    _repeatSampler = samplers[1];
    // A bound sampler overrides the texture's own filter and wrap settings, so one texture can be
    // drawn both clamped and repeated.
    for (GLuint s : samplers) {
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLint wrap = s == _repeatSampler ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    }
    return true;
}

// The table is indexed by texture id and grows on demand, so a returned reference holds only until
// a call with an id beyond its end. Pixels are uploaded again only when the source's revision
// changes.
GlRenderer::Texture& GlRenderer::TextureFor(uint32_t id) {
    if (id >= _textures.size()) _textures.resize(id + 1);
    Texture& t = _textures[id];
    const TextureData& data = Textures::Get(id);
    if (t.valid && t.revision == data.revision) return t;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Rows go in bottom first, so that v = 0 is the bottom of the picture.
    size_t row = static_cast<size_t>(data.width) * 4;
    std::vector<uint8_t> flipped(data.rgba.size());
    for (int y = 0; y < data.height; ++y)
        std::copy_n(&data.rgba[(data.height - 1 - y) * row], row, &flipped[y * row]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    // The samplers' minifying filter reads mip levels; a texture without the full chain would be
    // incomplete and sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    t.revision = data.revision;
    t.valid = true;
    t.look = LookOf(data);
    return t;
}

bool GlRenderer::Opaque(const DrawBatch& batch, const DrawCommand& c, const GlProgram& program,
                        const Texture& texture) const {
    // The alpha drawn is the product of vertex, texel and material alpha. When all are 1, blending
    // gives source * 1 + target * 0, the source itself, so it can be off.
    if (!batch.opaqueVertices || !texture.look.opaque) return false;
    if (c.material && c.material->color.a < 1) return false;
    return std::find(_ownAlphaPrograms.begin(), _ownAlphaPrograms.end(), program.id()) ==
           _ownAlphaPrograms.end();
}

GlProgram& GlRenderer::ProgramFor(const Material* material) {
    // No material means the sprite shader. An unknown name falls back to it and is logged once per
    // name, not every frame; kShaders must therefore hold a "sprite" entry.
    const std::string& name = material ? material->shader : std::string("sprite");
    auto it = _programs.find(name);
    if (it != _programs.end()) return *it->second;
    if (std::find(_warnedShaders.begin(), _warnedShaders.end(), name) == _warnedShaders.end()) {
        Log::Error("unknown shader \"" + name + "\"; drawing with the sprite shader");
        _warnedShaders.push_back(name);
    }
    return *_programs["sprite"];
}

bool GlRenderer::DrawsFlat(const DrawCommand& c, const Texture& texture) {
    // Both conditions are needed: a texture of one colour, and a shader that only multiplies,
    // since another one may compute something else from the same texel.
    if (!texture.look.uniform) return false;
    const GLuint id = ProgramFor(c.material).id();
    return std::find(_plainPrograms.begin(), _plainPrograms.end(), id) != _plainPrograms.end();
}

void GlRenderer::Draw(const DrawList& list, const View& view, int width, int height, float time) {
    // Culling needs world bounds to tell what is on screen: orthographic only.
    const Mat4 screen = Mat4::ScreenPixels(static_cast<float>(width), static_cast<float>(height));
    BuildBatches(list, _frame, view.reorderWorld, view.reorderWorld ? &view.world : nullptr,
                 &screen);
    // The clear is mixed with a veil too, so the world must fill the frame.
    const bool worldFillsFrame = view.x == 0 && view.y == 0 &&
                                 view.w == static_cast<float>(width) &&
                                 view.h == static_cast<float>(height);
    CoveringVeil found;
    if (worldFillsFrame)
        found = FindCoveringVeil(list, _frame, view.world, [&](const DrawCommand& c, Color& flat) {
            Texture& texture = TextureFor(c.texture);
            if (!DrawsFlat(c, texture)) return false;
            flat = Tinted(c.material ? c.material->color : Color{}, texture.look.texel);
            return true;
        });
    const int veilAt = found.batch;
    const Color veil = veilAt >= 0 ? found.colour : Color{0, 0, 0, 0};
    const float keep = 1 - veil.a;
    // This blends the veil over the clear in advance: a clear of 0.8 under black at alpha 0.5
    // gives 0.8 * 0.5 + 0 * 0.5 = 0.4. Without a veil, alpha 0 leaves the clear as it is.
    glClearColor(view.clear.r * keep + veil.r * veil.a, view.clear.g * keep + veil.g * veil.a,
                 view.clear.b * keep + veil.b * veil.a, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (_frame.batches.empty()) return;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Straight alpha for colour; the frame's own alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, list.vertices().size() * sizeof(DrawVertex),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, _frame.indices.size() * sizeof(uint32_t),
                 _frame.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);

    GLuint boundProgram = 0;
    DrawSpace boundSpace = DrawSpace::World;
    // Until this is true no viewport has been set, whatever boundSpace says, so the first batch
    // sets one.
    bool spaceSet = false;
    bool blendingOff = false;
    for (size_t i = 0; i < _frame.batches.size(); ++i) {
        const DrawBatch& batch = _frame.batches[i];
        const DrawCommand& c = list.commands()[batch.command];
        // The veil is already in the clear and is handed to the batches before it, so drawing it
        // as well would apply it twice.
        if (static_cast<int>(i) == veilAt) continue;
        if (!spaceSet || c.space != boundSpace) {
            boundSpace = c.space;
            spaceSet = true;
            boundProgram = 0;  // the projection changes: set it again
            if (c.space == DrawSpace::World)
                glViewport(static_cast<GLint>(view.x), static_cast<GLint>(view.y),
                           static_cast<GLsizei>(view.w), static_cast<GLsizei>(view.h));
            else
                glViewport(0, 0, width, height);
        }
        Texture& texture = TextureFor(c.texture);
        GlProgram* chosen = &ProgramFor(c.material);
        Color tint = c.material ? c.material->color : Color{};
        // A plain picture (the white square of flat tiles and veils) needs no
        // sampling: its one colour goes into the tint.
        if (DrawsFlat(c, texture)) {
            chosen = _flat.get();
            tint = Tinted(tint, texture.look.texel);
        }
        GlProgram& program = *chosen;
        // Values that hold for the whole frame and space are set once per program switch; the tint
        // and the veil below can differ between batches and are set for each.
        if (program.id() != boundProgram) {
            boundProgram = program.id();
            glUseProgram(boundProgram);
            const Mat4& m = c.space == DrawSpace::World ? view.world : screen;
            glUniformMatrix4fv(program.Uniform("u_viewProj"), 1, GL_FALSE, m.m);
            glUniform1i(program.Uniform("u_texture"), 0);
            glUniform1f(program.Uniform("u_time"), time);
            glUniform2f(program.Uniform("u_resolution"), static_cast<float>(width),
                        static_cast<float>(height));
        }
        glUniform4f(program.Uniform("u_tint"), tint.r, tint.g, tint.b, tint.a);
        // With the veil at batch 2, batches 0 and 1 receive its colour and batch 3 receives
        // transparent black; a veilAt of -1 gives it to none.
        const Color under = static_cast<int>(i) < veilAt ? veil : Color{0, 0, 0, 0};
        glUniform4f(program.Uniform("u_veil"), under.r, under.g, under.b, under.a);
        if (c.material)
            for (auto& [property, value] : c.material->floats())
                if (GLint loc = program.Uniform("u" + property); loc >= 0) glUniform1f(loc, value);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        bool opaque = Opaque(batch, c, program, texture);
        if (opaque != blendingOff) {
            blendingOff = opaque;
            if (opaque)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
        }
        glBindSampler(0, c.repeat ? _repeatSampler : _clampSampler);
        if (c.hasClip) {
            glEnable(GL_SCISSOR_TEST);
            // GL rejects negative scissor sizes, so they become 0 and the batch draws nothing.
            glScissor(static_cast<GLint>(c.clipX), static_cast<GLint>(c.clipY),
                      static_cast<GLsizei>(std::max(0.0f, c.clipW)),
                      static_cast<GLsizei>(std::max(0.0f, c.clipH)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // The offset is in bytes, 4 for each 32-bit index: a firstIndex of 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * 4));
    }
    // glClear obeys the scissor, so one left on would cut down the next frame's clear.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // A sampler left on unit 0 would override the filters of whatever is drawn there next.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace dg
