#include "presentation/music_selection_manager.h"

#include <algorithm>

#include "course/course_asset.h"
#include "presentation/audio_manager.h"
#include "services/assets.h"
#include "story/course_tile.h"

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
    if (!Table() || Table()->courseMusic.empty()) return nullptr;
    int last = static_cast<int>(Table()->courseMusic.size()) - 1;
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
void MusicSelectionManager::SignalPlayCourse(const CourseTile& tile) {
    if (!Table()) return;
    bool fight = tile.course && tile.course->isFight;
    if (tile.isFinal || fight) {
        Fade(&Table()->bossMusic);
        return;
    }
    Fade(CourseMusic(tile.course ? tile.course->background.palette : 0));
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
