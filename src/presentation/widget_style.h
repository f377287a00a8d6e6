#pragma once
#include "platform/color.h"

namespace dg {

// The interface's shared inks, so every screen reads as one game.
namespace Style {
constexpr Color INK = Color::Hex(0x2E3350);       // titles and captions on light tiles
constexpr Color INK_SOFT = Color::Hex(0x5A6078);  // body text on light tiles
constexpr Color ACCENT = Color::Hex(0xFFC93C);    // the main action
constexpr Color ONLINE = Color::Hex(0x8BD3FF);
constexpr Color CREATE = Color::Hex(0x7ED957);
constexpr Color PAPER = Color::Hex(0xFFFFFF);
}  // namespace Style

}  // namespace dg
