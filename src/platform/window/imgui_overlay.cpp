/*
 * Turns the overlay's labels, buttons and boxes into Dear ImGui calls inside one full-screen
 * window. After a successful Init, a frame runs BeginFrame, the Label, Button and Box calls,
 * EndFrame and then Draw. _ready marks the library as running and _inFrame marks the window as
 * open, so a Label outside a frame does nothing and a Button reports no press.
 */
#include "platform/window/imgui_overlay.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <filesystem>

#include "platform/screen.h"

namespace dg {

namespace {
#if defined(__ANDROID__) || defined(__APPLE__)
const char* const kGlsl = "#version 300 es";
#else
const char* const kGlsl = "#version 330 core";
#endif
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

ImU32 ToImColor(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}
}  // namespace

bool ImGuiOverlay::Init(SDL_Window* window, SDL_GLContext context, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing to remember between runs
    io.LogFilename = nullptr;
    // Without this file ImGui uses its built-in font.
    if (std::filesystem::exists(kFont)) io.Fonts->AddFontFromFileTTF(kFont, 18.0f);
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context) || !ImGui_ImplOpenGL3_Init(kGlsl)) {
        error = "the overlay could not start";
        ImGui::DestroyContext();
        return false;
    }
    // Set only once both backends are up, which is what the other methods take it to mean.
    _ready = true;
    return true;
}

void ImGuiOverlay::Shutdown() {
    if (!_ready) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    _ready = false;
}

void ImGuiOverlay::ProcessEvent(const SDL_Event& e) {
    if (_ready) ImGui_ImplSDL2_ProcessEvent(&e);
}

void ImGuiOverlay::BeginFrame() {
    if (!_ready) return;
    // The backends go first, as they supply the display size and input that ImGui::NewFrame works
    // from.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // With 2 pixels per point the scale is 0.5, so pixel 300 becomes point 150. A framebuffer
    // scale of 0 falls back to 1 instead of being divided by.
    _scale = io.DisplayFramebufferScale.x > 0 ? 1.0f / io.DisplayFramebufferScale.x : 1.0f;
    // With the window at 0, 0, the window-local positions in Button match the screen positions in
    // Label and Box.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // EndFrame pops two style values, so its count must change with the pushes here.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse);
    _inFrame = true;
}

void ImGuiOverlay::EndFrame() {
    if (!_inFrame) return;
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::Render();
    _inFrame = false;
}

void ImGuiOverlay::Draw() {
    if (_ready) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiOverlay::Label(float x, float y, const std::string& text) {
    if (!_inFrame) return;
    float top = static_cast<float>(Screen::height()) - y;
    ImGui::GetWindowDrawList()->AddText(ImVec2(x * _scale, top * _scale), IM_COL32_WHITE,
                                        text.c_str());
}

bool ImGuiOverlay::Button(const Overlay::Rect& r, const std::string& text, int id) {
    if (!_inFrame) return false;
    // ImGui wants the top edge: on a height of 720, y 20 and h 50 give 650.
    float top = static_cast<float>(Screen::height()) - (r.y + r.h);
    ImGui::SetCursorPos(ImVec2(r.x * _scale, top * _scale));
    // The id keeps buttons with the same text apart, which ImGui would otherwise treat as one.
    ImGui::PushID(id);
    bool pressed = ImGui::Button(text.c_str(), ImVec2(r.w * _scale, r.h * _scale));
    ImGui::PopID();
    return pressed;
}

void ImGuiOverlay::Box(const Overlay::Rect& r, Color color) {
    if (!_inFrame) return;
    float top = static_cast<float>(Screen::height()) - (r.y + r.h);
    ImVec2 a(r.x * _scale, top * _scale), b((r.x + r.w) * _scale, (top + r.h) * _scale);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(a, b, ToImColor(color), 4.0f);
    // The outline is the fill colour made 0.35 more opaque, capped at 1: 0.5 gives 0.85, and 0.8
    // gives 1.
    list->AddRect(a, b, ToImColor(color.WithAlpha(std::min(1.0f, color.a + 0.35f))), 4.0f, 0, 2.0f);
}

}  // namespace dg
