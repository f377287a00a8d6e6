/*
 * Holds the GLSL text of the game's materials and pairs each fragment shader with its material
 * name in kShaders. One vertex shader feeds them all, so v_uv, v_color and o_color must keep the
 * same names and types in each string. The strings have no #version line; GLSL accepts one only
 * ahead of other code, so it has to go in front of the finished text, including what WithVeil
 * returns.
 */
#include "platform/window/shaders.h"

namespace dg {

// The fixed locations 0, 1 and 2 let one vertex layout serve each program, with no attribute
// lookup by name after linking.
const char* const kVertexShader = R"(
uniform mat4 u_viewProj;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

namespace {
// A product per channel: white vertex colour and white tint leave the texture as it is, and a tint
// alpha of 0.5 halves its opacity.
const char* const kSprite = R"(
uniform sampler2D u_texture;
uniform vec4 u_tint;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * v_color * u_tint;
}
)";

// The derivatives give texture units per pixel, so their inverse is the quad's size in pixels: on
// a quad 200 pixels wide v_uv.x changes by 1/200 a pixel and size.x is 200. Taking the length over
// both screen directions keeps that true when the quad is turned. The 1e-6 floor prevents a
// division by zero, and the step on `grow` removes the half-covered speck that the + 0.5 would
// leave at scale 0.
const char* const kOverlay = R"(
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform float u_Scale;
uniform float u_Invert;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
const float PETALS = 5.0;
const float DEPTH = 0.14;  // how far the rim dips between petals
void main() {
    // Pixels per unit of texture coordinate, so the shape keeps its proportions
    // on any quad and its edge stays one pixel soft at any size.
    vec2 size = 1.0 / max(vec2(length(vec2(dFdx(v_uv.x), dFdy(v_uv.x))),
                               length(vec2(dFdx(v_uv.y), dFdy(v_uv.y)))), vec2(1e-6));
    vec2 p = (v_uv - 0.5) * size;
    float unit = 0.5 * min(size.x, size.y);
    float r = length(p) / unit;
    // At 300 even the dips between petals pass the quad's corners.
    float corner = length(0.5 * size) / unit;
    float grow = max(u_Scale, 0.0) / 300.0;
    float radius = grow * corner * 1.02 / (1.0 - DEPTH);
    float rim = radius * (1.0 - DEPTH + DEPTH * cos(PETALS * atan(p.y, p.x)));
    float inside = clamp((rim - r) * unit + 0.5, 0.0, 1.0) * step(0.0001, grow);
    float mask = mix(inside, 1.0 - inside, step(0.5, u_Invert));
    vec4 c = texture(u_texture, v_uv) * v_color * u_tint;
    o_color = vec4(c.rgb, c.a * mask);
}
)";
// The two halves of `opening` meet at u_Scale 1, where both give u_Opening, so the rim doesn't
// jump there. With u_Opening 0.5, scale 2 gives 0.25 and 500 gives 0.001. The last step() keeps
// scale 0 from painting anything.
const char* const kFocus = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform float u_Scale;    // 0 nothing, 1 focused, 500 covered
uniform float u_Opening;  // the opening at 1, in half the quad's side
const float PETALS = 5.0;
const float DEPTH = 0.12;  // how far the rim dips between petals
const float CORNER = 1.4142136 * 1.02 / (1.0 - 2.0 * DEPTH);  // every dip past the corners
void main() {
    // Drawn on a square quad: r is 1 at the middle of an edge.
    vec2 p = v_uv - 0.5;
    float r = 2.0 * length(p);
    // Up to 1 the opening closes from past the corners onto u_Opening; past
    // 1 it keeps shrinking, so 500 leaves a speck and the quad is covered.
    float s = max(u_Scale, 0.0);
    float opening = s < 1.0 ? mix(CORNER, u_Opening, s) : u_Opening / s;
    // A petal points up, like the sprite sources' flowers.
    float petal = cos(PETALS * (atan(p.y, p.x) - 1.5707963));
    float rim = opening * (1.0 - DEPTH + DEPTH * petal);
    float soft = 1.5 * fwidth(r);
    float outside = smoothstep(rim - soft, rim + soft, r) * step(0.0001, s);
    vec4 c = texture(u_texture, v_uv) * v_color * u_tint;
    o_color = vec4(c.rgb, c.a * outside);
}
)";

// Surfaces that push the car: their pattern runs along the texture's v
// axis, which the terrain mesh turns with the surface's direction.
#define DG_SCROLLING_SURFACE(speed)                              \
    "uniform sampler2D u_texture;\n"                             \
    "uniform vec4 u_tint;\n"                                     \
    "uniform float u_time;\n"                                    \
    "in vec2 v_uv;\n"                                            \
    "in vec4 v_color;\n"                                         \
    "out vec4 o_color;\n"                                        \
    "void main() {\n"                                            \
    "    vec2 uv = vec2(v_uv.x, v_uv.y - u_time * " speed        \
    ");\n"                                                       \
    "    o_color = texture(u_texture, uv) * v_color * u_tint;\n" \
    "}\n"
// The speed is pasted into the GLSL as text, so it must be a string literal with a decimal point:
// GLSL ES doesn't convert an int to a float. At 0.6 the pattern moves 0.6 of a texture length a
// second towards growing v.
const char* const kAcceleratorI = DG_SCROLLING_SURFACE("0.6");
const char* const kAcceleratorII = DG_SCROLLING_SURFACE("1.2");
const char* const kBoost = DG_SCROLLING_SURFACE("2.0");
#undef DG_SCROLLING_SURFACE

// Electricity hums: a quick, uneven brightening.
const char* const kElectric = R"(
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform float u_time;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float hum = 0.5 + 0.25 * sin(u_time * 23.0) + 0.25 * sin(u_time * 37.0 + v_uv.x * 6.0);
    vec4 c = texture(u_texture, v_uv) * v_color * u_tint;
    o_color = vec4(mix(c.rgb, vec3(1.0), 0.18 * hum), c.a);
}
)";
}  // namespace

// The #undef must come before the new main, or that one would be renamed too and clash with the
// first. `fragment` has to end in a newline, so that #undef starts a line, and has to write its
// result to o_color. Alpha stays as the shader left it; a veil alpha of 0.25 keeps three quarters
// of the shader's colour.
std::string WithVeil(const char* fragment) {
    // The shader's own main is renamed and called from one that adds the veil.
    return std::string("#define main shadeUnderVeil\n") + fragment +
           "#undef main\n"
           "uniform vec4 u_veil;\n"
           "void main() {\n"
           "    shadeUnderVeil();\n"
           "    o_color.rgb = mix(o_color.rgb, u_veil.rgb, u_veil.a);\n"
           "}\n";
}

const char* const kFlatFragment = R"(
uniform vec4 u_tint;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color * u_tint;
}
)";

// The two masked shaders pass false because their mask can bring alpha down to 0 even when
// texture, vertex colour and tint are all opaque; drawn without blending, their cut-out parts
// would show. A new shader that lowers alpha itself needs the same.
const ShaderSource kShaders[] = {
    {"sprite", kSprite},
    {"unlit", kSprite},
    {"overlay", kOverlay, false},
    {"focus", kFocus, false},
    {"accelerator_i", kAcceleratorI},
    {"accelerator_ii", kAcceleratorII},
    {"boost", kBoost},
    {"slow", kSprite},
    {"electric", kElectric},
};
// Counted here because the header declares the array without a size, so sizeof can't work on it
// elsewhere.
const int kShaderCount = static_cast<int>(sizeof(kShaders) / sizeof(kShaders[0]));

}  // namespace dg
