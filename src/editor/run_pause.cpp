#include "editor/course_editor.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "services/popup_model.h"

namespace dg {

bool CourseEditor::RunPaused() const {
    return _world->paused();
}

void CourseEditor::PauseRun() {
    if (_disposed || _state != PLAY_MODE || _world->paused()) return;
    _world->Pause();
    _pausedAtFrame = GameClock::FrameCount();
    PopupModel card;
    card.titleText = "Paused";
    card.hasLeftButton = true;
    card.leftButtonText = "Leave";
    card.hasMiddleButton = true;
    card.middleButtonText = "Retry";
    card.rightButtonText = "Resume";
    std::shared_ptr<bool> alive = _alive;
    card.rightButtonAction = [this, alive] {
        if (*alive) ResumeRun();
    };
    card.middleButtonAction = [this, alive] {
        if (!*alive || _disposed || _state != PLAY_MODE) return;
        // A new build drops the held run.
        ToPrePlay();
    };
    card.leftButtonAction = [this, alive] {
        if (!*alive || _disposed || _state != PLAY_MODE || !_delegate) return;
        _delegate->HandleStopDuringRun();
    };
    _pauseCard = Ref<PopupUI>(PopupUI::Show(card));
}

void CourseEditor::ResumeRun() {
    if (!_world->paused()) return;
    // The press that paused cannot resume in its own frame.
    if (GameClock::FrameCount() == _pausedAtFrame) return;
    _world->Resume();
    // The clock steps back to where the run stopped: a card sliding away on
    // the interface's time would wait out the pause first, so it goes now.
    if (PopupUI* card = _pauseCard.get()) card->node().Destroy();
    _pauseCard = {};
}

}  // namespace dg
