/*
 * Keeps a process-wide record of overlay calls, which Pass empties before the scene refills it,
 * and hands each call on to the sink if one is set.
 */
#include "platform/overlay.h"

#include "platform/input.h"
#include "platform/scene.h"

namespace dg {

namespace {
std::vector<Overlay::Call> g_calls;
Overlay::Sink* g_sink = nullptr;
int g_buttons = 0;
}  // namespace

void Overlay::Label(float x, float y, const std::string& text) {
    g_calls.push_back({Call::Kind::Label, {x, y, 0, 0}, text, {}, false});
    if (g_sink) g_sink->Label(x, y, text);
}

bool Overlay::Button(const Rect& rect, const std::string& text) {
    bool pressed;
    // Ids follow call order within a pass, so two buttons with the same text still differ; Pass
    // restarts them at 0.
    int id = g_buttons++;
    if (g_sink)
        pressed = g_sink->Button(rect, text, id);
    else
        pressed = Input::GetMouseButtonUp(kMouseLeft) && rect.Contains(Input::mousePosition());
    // Recorded last, because only now is the press known.
    g_calls.push_back({Call::Kind::Button, rect, text, {}, pressed});
    return pressed;
}

void Overlay::Box(const Rect& rect, Color color) {
    g_calls.push_back({Call::Kind::Box, rect, {}, color, false});
    if (g_sink) g_sink->Box(rect, color);
}

const std::vector<Overlay::Call>& Overlay::calls() {
    return g_calls;
}

void Overlay::SetSink(Sink* sink) {
    g_sink = sink;
}

void Overlay::Pass(Scene& scene) {
    g_calls.clear();
    g_buttons = 0;
    scene.OverlayPass();
}

}  // namespace dg
