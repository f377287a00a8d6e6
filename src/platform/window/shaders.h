#pragma once
#include <string>

namespace dg {

// The game's shaders by material name. Every one takes the same vertex
// stream (position, texture coordinates, colour) and these uniforms:
//   u_viewProj (mat4), u_texture (sampler2D), u_tint (vec4: the material's
//   colour), u_time (game clock seconds), u_resolution (screen pixels);
// and one float uniform per material property, its name prefixed with "u":
// the property "_Scale" arrives as `uniform float u_Scale;`.
struct ShaderSource {
    const char* name;
    const char* fragment;
    // The output alpha is the product of the texture's, the vertex colour's
    // and the tint's: opaque inputs give an opaque output, which the
    // renderer then draws without blending.
    bool alphaFromInputs = true;
};

extern const char* const kVertexShader;
// "sprite" (also "unlit"): texture times vertex colour times tint.
// "overlay": a rounded five-petal shape in the quad's own frame, so it turns
// with its node; "_Scale" 0 draws nothing and 300 covers the whole quad.
// "_Invert" 1 paints outside the shape instead (an opening that grows).
// "focus": paints a square quad outside a five-petal opening at its centre;
// "_Scale" 0 draws nothing, 0..1 closes the opening from past the corners
// down to "_Opening" (in half the quad's side), and beyond 1 it
// shrinks as 1 / "_Scale", so 500 covers the quad.
extern const ShaderSource kShaders[];
// The first shader's work for a picture of one colour, which the renderer
// multiplies into u_tint: vertex colour times tint, with no texture read.
extern const char* const kFlatFragment;
// A fragment shader that also takes `uniform vec4 u_veil` and mixes its
// colour into the output's by its alpha (0: unchanged), as a translucent
// layer drawn over it would.
std::string WithVeil(const char* fragment);
extern const int kShaderCount;

}  // namespace dg
