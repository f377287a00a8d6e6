#pragma once

namespace dg {

class CourseAsset;

// Which music goes with which moment of the game. Every signal fades.
class MusicSelectionManager {
  public:
    static void SignalOpen();
    static void SignalMainMenu();
    static void SignalTutorial();
    // A story course: the boss music for the final course and fights, else
    // the music of its background (`course` may be null for a missing one).
    static void SignalPlayCourse(const CourseAsset* course, bool isFinal);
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
