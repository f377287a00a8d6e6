/*
 * Holds the interface's colours as default member values, reached through one shared pointer.
 */
#pragma once
#include "platform/color.h"

namespace dg {

// The colour table of the interface.
struct Colors {
    // Null until other code points it at an instance; the struct makes none itself, so set it
    // before the first read.
    static inline Colors* colors = nullptr;

    Color selected = Color::Hex(0xFFC93C);
    Color deselected = Color::Hex(0xFFFFFF);
    Color unlockedCourse = Color::Hex(0x8BD3FF);
    Color clearedCourse = Color::Hex(0x7ED957);
    Color lockedBossCourse = Color::Hex(0x9A8C98);
    Color unlockedBossCourse = Color::Hex(0xFF6B6B);
    Color clearedBossCourse = Color::Hex(0xFFD166);
    Color puzzlePiece = Color::Hex(0xFFB703);
    Color like = Color::Hex(0x2FB344);
    Color dislike = Color::Hex(0xE63946);
    Color report = Color::Hex(0xF4A261);
};

}  // namespace dg
