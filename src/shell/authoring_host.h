#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "course/course_model.h"
#include "editor/course_editor.h"
#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/signal.h"

namespace dg {

class CourseFileAsset;
class Label;
class Node;

// What the two authoring hosts (`driftgrid --edit`, `driftgrid --play`)
// share: one course editor at a time on a course file, Ctrl+S and saving on
// quit (for a host that saves), a short "Saved" note, and the back key
// (Escape), which stops a run, leaves a summary and asks before leaving the
// editor.
class AuthoringHost : public Behaviour, public ICourseEditorDelegate {
  public:
    static constexpr float NOTE_SECONDS = 1.5f;
    static constexpr float DROPPED_SECONDS = 6.0f;

    AuthoringHost() { _hooks = kFrameHook; }
    ~AuthoringHost() override;

    // The host of the running authoring scene, if any (the state dump reads it).
    static inline AuthoringHost* current = nullptr;

    CourseEditor* editor() const { return _editor.get(); }
    // Writes the course being edited into its file now; false (and logged)
    // when there is nothing to save or the file cannot be written.
    bool SaveCurrent();
    // Saves the course unless it is what the editor opened or last saved (a
    // course nobody edited is left as it is in its file); a new file is
    // always written.
    bool SaveIfChanged();
    // What opening the current file dropped (cells the editor cannot keep),
    // one line each, as the player was told.
    const std::vector<std::string>& dropped() const { return _dropped; }
    // A save that failed, so that the program does not end as a success.
    bool saveFailed() const { return _saveFailed; }
    // What a script sees of the host: its mode, the file and the saves.
    virtual nlohmann::json DumpState() const;

    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

  protected:
    virtual void Begin() = 0;
    // The file of the course being shown, or nullptr.
    virtual CourseFileAsset* CurrentFile() = 0;
    // Whether edits go back into the files.
    virtual bool Saves() const = 0;

    // Replaces the editor by a new one on `file` (deferring the old one's
    // end, as this may run inside its callbacks), in edit mode or at the
    // tap-to-play view.
    void OpenEditor(CourseFileAsset& file, bool edit);
    void CloseEditor();
    void ShowNote(const std::string& text, float seconds = NOTE_SECONDS);

    std::unique_ptr<CourseEditor> _editor;
    int _saves = 0;

  private:
    void HandleBack();
    void HandleQuit();
    void TellDropped(CourseFileAsset& file);

    // The course as the editor opened it, to tell an edit from a look.
    CourseModel _opened;
    std::vector<std::string> _dropped;
    Signal<>::Token _quitToken;
    Ref<Node> _noteNode;
    Label* _noteLabel = nullptr;
    double _noteUntil = -1;
    bool _saveFailed = false;
};

}  // namespace dg
