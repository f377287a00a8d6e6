/*
 * Picks the track for a moment of the game from the loaded assets and hands it to AudioManager,
 * keeping no state of its own. Menu, boss, editor and online signals do nothing without the asset
 * table; course tracks go through CourseMusic, which may return null.
 */
#include "presentation/music_selection_manager.h"

#include <algorithm>

#include "course/course_asset.h"
#include "presentation/audio_manager.h"
#include "services/assets.h"

namespace dg {

namespace {
void Fade(const MusicModel* music) {
    AudioManager::PlayMusic(music, true);
}
const Assets* Table() {
    return Assets::assets;
}
}  // namespace

const MusicModel* MusicSelectionManager::CourseMusic(int palette) {
    // Also keeps the clamp's upper bound from becoming -1.
    if (!Table() || Table()->courseMusic.empty()) return nullptr;
    int last = static_cast<int>(Table()->courseMusic.size()) - 1;
    // With 4 tracks, palette 9 gives the last one and -1 the first. The pointer leads into the
    // table's own storage, so it holds only while that stays unchanged.
    return &Table()->courseMusic[std::clamp(palette, 0, last)];
}

void MusicSelectionManager::SignalOpen() {
    if (Table()) Fade(&Table()->mainMenuMusic);
}
void MusicSelectionManager::SignalMainMenu() {
    if (Table()) Fade(&Table()->mainMenuMusic);
}
void MusicSelectionManager::SignalTutorial() {
    Fade(CourseMusic(0));
}
void MusicSelectionManager::SignalPlayCourse(const CourseAsset* course, bool isFinal) {
    if (!Table()) return;
    bool fight = course && course->isFight;
    if (isFinal || fight) {
        Fade(&Table()->bossMusic);
        return;
    }
    // A missing course counts as palette 0.
    Fade(CourseMusic(course ? course->background.palette : 0));
}
void MusicSelectionManager::SignalPlayFinal() {
    if (Table()) Fade(&Table()->bossMusic);
}
void MusicSelectionManager::SignalOpenEditor() {
    if (Table()) Fade(&Table()->editorMusic);
}
void MusicSelectionManager::SignalPlayOnline() {
    if (Table()) Fade(&Table()->onlineMusic);
}
void MusicSelectionManager::SignalComplete(bool /*boss*/) {}

}  // namespace dg
