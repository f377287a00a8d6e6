/*
 * Slides an interface element sideways from its starting place and deactivates its node once it is
 * off screen. The position comes from the time since OnStart rather than from per-frame steps, so
 * uneven frames cause no drift.
 */
#include "presentation/ui_cloud.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/ui/rect_transform.h"

namespace dg {

void UICloud::OnStart() {
    _rect = node().GetBehaviour<RectTransform>();
    _startAt = GameClock::Time();
    if (_rect) _start = _rect->anchoredPosition;
    _speed = SPEED * Random::Global().Range(0.9f, 1.1f);
}

void UICloud::OnFrame() {
    if (!_rect) return;
    // Stays 0 during the delay; at speed 1000 with a delay of 2, it is 500 after 2.5 seconds.
    float travelled = _speed * std::max(0.0f, GameClock::Time() - _startAt - delay);
    _rect->anchoredPosition = _start + Vec2{left ? -travelled : travelled, 0};
    // Gone past the edge of the screen, it has nothing more to show.
    if (travelled > 0) {
        Rect screen{0, 0, static_cast<float>(Screen::width()),
                    static_cast<float>(Screen::height())};
        if (!_rect->screenRect().Overlaps(screen)) node().SetActive(false);
    }
}

}  // namespace dg
