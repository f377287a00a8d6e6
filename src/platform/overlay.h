#pragma once
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Scene;

// The immediate-mode overlay: boxes, labels and buttons that behaviours draw
// from OnOverlay, every frame anew, on top of the world and the UI.
// Coordinates are screen pixels with the origin at the bottom left, y up,
// like Input's. The windowed game draws them with Dear ImGui; without a
// window the calls are only recorded, and a button reports a press when a
// left click (the release) lands inside it.
class Overlay {
  public:
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
        bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };

    // Text whose top-left corner is at (x, y).
    static void Label(float x, float y, const std::string& text);
    // True in the frame the button is clicked.
    static bool Button(const Rect& rect, const std::string& text);
    // A filled box with a slightly stronger rim; a transparent colour leaves the rim only.
    static void Box(const Rect& rect, Color color);

    struct Call {
        enum class Kind { Label, Button, Box };
        Kind kind = Kind::Label;
        Rect rect;  // a label keeps its (x, y) with zero size
        std::string text;
        Color color;
        bool pressed = false;
    };
    // The calls of the last overlay pass, in order.
    static const std::vector<Call>& calls();

    // Who draws the calls; the windowed backend installs one, nullptr records only.
    class Sink {
      public:
        virtual ~Sink() = default;
        virtual void Label(float x, float y, const std::string& text) = 0;
        virtual bool Button(const Rect& rect, const std::string& text, int id) = 0;
        virtual void Box(const Rect& rect, Color color) = 0;
    };
    static void SetSink(Sink* sink);

    // One overlay pass: clears the record and runs the scene's OnOverlay hooks.
    static void Pass(Scene& scene);
};

}  // namespace dg
