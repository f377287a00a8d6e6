#pragma once

namespace dg {

struct CourseTile;

// Which music goes with which moment of the game. Every signal fades.
class MusicSelectionManager {
  public:
    static void SignalOpen();
    static void SignalMainMenu();
    static void SignalTutorial();
    static void SignalPlayCourse(const CourseTile& tile);
    static void SignalPlayFinal();
    static void SignalOpenEditor();
    static void SignalPlayOnline();
    // A cleared course keeps its music.
    static void SignalComplete(bool boss);

    // The course music for a background palette, clamped to the table
    // (nullptr when the table has none).
    static const struct MusicModel* CourseMusic(int palette);
};

}  // namespace dg
