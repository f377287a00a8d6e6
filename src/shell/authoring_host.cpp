#include "shell/authoring_host.h"

#include "course/entities.h"
#include "course/load_losses.h"
#include "platform/app_events.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/popup_ui.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "shell/course_file_asset.h"

namespace dg {

AuthoringHost::~AuthoringHost() {
    // Another host may have registered itself since, so a host clears the pointer only while it is
    // its own.
    if (current == this) current = nullptr;
}

void AuthoringHost::OnStart() {
    current = this;
    _quitToken = AppEvents::onQuit.Connect([this] { HandleQuit(); });
    AndroidBackMapper::Map(this, [this] { HandleBack(); });
    if (Node* root = Assets::uiRoot()) {
        // High on the screen, clear of the panel's bars at either end.
        RectTransform* rt = UI::CreateRect(*root, "SavedNote", {0.5f, 0.8f}, {}, {900, 130});
        _noteNode = Ref<Node>(&rt->node());
        _noteLabel = UI::CreateLabel(rt->node(), "Text", "", 48);
        _noteLabel->bold = true;
        _noteLabel->alignment = Alignment::MiddleCenter;
        _noteLabel->outlineColor = Color{0, 0, 0, 0.8f};
        _noteLabel->outlineWidth = 3;
        rt->node().SetActive(false);
    }
    Begin();
}

void AuthoringHost::OnFrame() {
    if (Saves() && Input::GetKey(Key::Control) && Input::GetKeyDown(Key::S)) SaveCurrent();
    if (Node* note = _noteNode.get(); note && note->activeSelf() && GameClock::Time() > _noteUntil)
        note->SetActive(false);
}

void AuthoringHost::OnDestroy() {
    _quitToken.reset();
    // Never inside the editor's own callbacks (nodes go at the end of a
    // frame, or with the scene): it can go at once.
    if (_editor) _editor->Dispose();
    _editor.reset();
    if (current == this) current = nullptr;
}

void AuthoringHost::OpenEditor(CourseFileAsset& file, bool edit) {
    CloseEditor();
    _editor = std::make_unique<CourseEditor>(this, file.asset.Load(), file.asset.background);
    if (!edit) _editor->ToPrePlay();
    _opened = _editor->CopyCourse();
    TellDropped(file);
}

void AuthoringHost::TellDropped(CourseFileAsset& file) {
    _dropped.clear();
    if (!file.exists() || !Entities::entities) return;
    _dropped = DescribeLoadLosses(file.asset.Load(), *Entities::entities);
    if (_dropped.empty()) return;
    for (const std::string& line : _dropped)
        Log::Warning(file.path() + ": the editor cannot keep " + line);
    // Told before anything is saved, and out of the way: a script or a
    // player can go on editing, and a save writes the course without them.
    if (Saves())
        ShowNote("Saving drops cells the editor\ncan't keep: see the log", DROPPED_SECONDS);
}

bool AuthoringHost::SaveIfChanged() {
    CourseFileAsset* file = CurrentFile();
    if (!_editor || !file) return false;
    const CourseModel course = _editor->CopyCourse();
    if (file->exists() && SameCourse(course, _opened)) return false;
    return SaveCurrent();
}

void AuthoringHost::CloseEditor() {
    // Moving the pointer out leaves _editor null at once, so the host has no editor from here on,
    // even if the old one ends later.
    if (_editor) CourseEditor::Release(std::move(_editor));
}

bool AuthoringHost::SaveCurrent() {
    CourseFileAsset* file = CurrentFile();
    if (!_editor || !file) return false;
    std::string error;
    if (!file->Write(_editor->CopyCourse(), error)) {
        _saveFailed = true;
        Log::Error(error);
        ShowNote("Not saved");
        return false;
    }
    ++_saves;
    _opened = _editor->CopyCourse();  // what the file now holds
    Log::Info("Saved " + file->path());
    ShowNote("Saved");
    return true;
}

void AuthoringHost::ShowNote(const std::string& text, float seconds) {
    Node* note = _noteNode.get();
    if (!note || !_noteLabel) return;
    _noteLabel->text = text;
    _noteUntil = GameClock::Time() + seconds;
    note->SetAsLastSibling();  // over the panel
    note->SetActive(true);
}

void AuthoringHost::HandleBack() {
    if (!_editor) return;
    switch (_editor->state()) {
        case CourseEditor::PRE_PLAY:
            HandleStopDuringRun();
            break;
        case CourseEditor::PLAY_MODE:
            break;  // the run's own: it pauses
        case CourseEditor::SUCCESS:
        case CourseEditor::FAILURE:
            HandleContinueAfterRun();
            break;
        case CourseEditor::SUCCESS_BOSS_ANIMATION:
            break;  // a press ends the animation first
        case CourseEditor::EDITOR_MODE: {
            PopupModel popup;
            popup.titleText = "Leave";
            popup.descriptionText =
                Saves() ? "Save the course and leave the editor?" : "Leave the editor?";
            popup.hasLeftButton = true;
            popup.leftButtonText = "No";
            popup.rightButtonText = "Yes";
            popup.rightButtonAction = [] { AppEvents::quitRequested = true; };
            PopupUI::Show(popup);
            break;
        }
    }
}

void AuthoringHost::HandleQuit() {
    // The editor's course is saved as the program ends, whatever ends it,
    // when the player changed it: a file only looked at keeps its layout, and
    // the cells the editor could not keep.
    if (Saves()) SaveIfChanged();
    CloseEditor();
}

nlohmann::json AuthoringHost::DumpState() const {
    nlohmann::json j;
    const CourseFileAsset* file = const_cast<AuthoringHost*>(this)->CurrentFile();
    j["file"] = file ? nlohmann::json(file->path()) : nlohmann::json(nullptr);
    j["saves"] = _saves;
    j["dropped"] = _dropped;
    j["note"] = _noteNode && _noteNode->activeSelf() && _noteLabel ? _noteLabel->text : "";
    return j;
}

}  // namespace dg
