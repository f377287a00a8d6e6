#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/label.h"
#include "presentation/course_background.h"
#include "presentation/menu_background.h"
#include "services/background_palette.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

// WCAG 2 relative luminance and contrast ratio of opaque sRGB colours.
float Luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(Color a, Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// `top` blended over an opaque `under`, as the renderer blends.
Color Over(Color top, Color under) {
    float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
            top.b * a + under.b * (1 - a), 1};
}
std::string Hex(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)),
                  static_cast<int>(std::lround(c.b * 255)));
    return buf;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.xMax() <= outer.xMax() &&
           inner.yMax() <= outer.yMax();
}

class MenuContrastTest : public testing::GameFixture {
  protected:
    ~MenuContrastTest() override { Screen::Set(1280, 720); }

    // What can show behind the menu anywhere: the palette's sea, sand,
    // grass and clouds, each under the background's veil.
    std::vector<Color> Scenery() {
        const CourseBackground* bg = MenuBackground::current();
        const BackgroundPalette& p = CourseBackground::PaletteFor(MenuBackground::Model());
        Color veil = bg->veil()->GetBehaviour<SpriteRenderer>()->color;
        std::vector<Color> out;
        for (Color c : {p.waterColor, p.sandColor, p.groundColor, p.cloudColor})
            out.push_back(Over(veil, c.WithAlpha(1)));
        return out;
    }
};

// Every text of both menu pages, on every wide window shape, keeps 4.5:1
// against whatever can be behind its letters: its own rim when it has one
// (at least 4 % of its size), else the graphics drawn before it under its
// rectangle (the topmost one that covers it whole and is opaque hides all
// below it; one that covers it in part may or may not be behind a given
// letter) over the scenery.
TEST_F(MenuContrastTest, EveryTextReadsOverWhatCanPassBehindIt) {
    Save("test").SetFlag(Save::REVEAL_CINEMATIC, true);  // the progress texts show
    struct Shape {
        int width, height;
    };
    StartGame();
    for (Shape shape : {Shape{1280, 720}, Shape{1920, 1080}, Shape{2560, 720}, Shape{1024, 768}}) {
        Screen::Set(shape.width, shape.height);
        Frames(2);
        auto* menu = dynamic_cast<MainMenuScreen*>(current());
        ASSERT_NE(menu, nullptr);
        MainMenuUI* ui = menu->ui();
        const std::string name = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        const std::vector<Color> scenery = Scenery();

        struct Drawn {
            Rect rect;
            Color color;
        };
        std::vector<Drawn> drawn;  // the menu's graphics so far, in draw order
        int texts = 0;
        const Canvas* canvas = ui->node().GetBehaviourInParent<Canvas>();
        ASSERT_NE(canvas, nullptr);
        WalkCanvas(*canvas, [&](const UIVisit& v) {
            if (v.alpha <= 0) return false;
            bool inMenu = false;
            for (const Node* n = v.node; n && !inMenu; n = n->parent()) inMenu = n == &ui->node();
            Graphic* g = v.parts.graphic;
            if (!inMenu || !g || !g->enabled()) return true;
            Rect rect = TransformBounds(v.toPixels, v.rect);
            auto* label = dynamic_cast<Label*>(g);
            if (!label) {
                if (g->color.a > 0) drawn.push_back({rect, g->color});
                return true;
            }
            ++texts;
            std::vector<Color> behind;
            if (label->outlineColor.a >= 1 && label->outlineWidth >= 0.04f * label->fontSize) {
                behind = {label->outlineColor};
            } else {
                size_t from = 0;
                behind = scenery;
                for (size_t i = drawn.size(); i-- > 0;)
                    if (drawn[i].color.a >= 1 && Inside(rect, drawn[i].rect)) {
                        from = i + 1;
                        behind = {drawn[i].color};
                        break;
                    }
                for (size_t i = from; i < drawn.size(); ++i) {
                    if (!rect.Overlaps(drawn[i].rect)) continue;
                    std::vector<Color> next;
                    for (Color c : behind) next.push_back(Over(drawn[i].color, c));
                    // A graphic over part of the text may miss some letters.
                    if (!Inside(rect, drawn[i].rect))
                        next.insert(next.end(), behind.begin(), behind.end());
                    behind = next;
                }
            }
            for (Color c : behind)
                EXPECT_GE(Contrast(label->color.WithAlpha(1), c), 4.5f)
                    << name << ": \"" << label->text << "\" (" << label->node().name << ") "
                    << Hex(label->color) << " on " << Hex(c);
            return true;
        });
        EXPECT_GE(texts, 8) << name;  // both pages were seen
    }
}

}  // namespace
}  // namespace dg
