#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "editor/course_editor.h"
#include "online/course_provider.h"
#include "online/models.h"
#include "online/server_api.h"
#include "platform/behaviour.h"

namespace dg {

// The moderators' tool: walks the "Reported" query one course at a time,
// on a bare immediate-mode interface, and plays, validates or deletes the
// course, or deletes its owner. The game's own screens never create it.
class ReportManager : public Behaviour, public ICourseEditorDelegate {
  public:
    static constexpr float X = 16, WIDTH = 250, HEIGHT = 30;
    static constexpr const char* UNREADABLE_TEXT = "This course can't be read";
    static constexpr const char* LOAD_FAILED_TEXT = "Couldn't load the reported courses";
    static constexpr const char* NO_TOKEN_TEXT =
        "No moderator token: set DRIFTGRID_MODERATOR_TOKEN or the MODERATOR_TOKEN setting";
    static constexpr const char* TOKEN_REFUSED_TEXT = "The server refused the moderator token";

    // Where the next label or button goes during one pass, from the top.
    static inline float y = 0;

    ReportManager() { _hooks = kOverlayHook; }

    static void Label(const std::string& text);
    static bool Button(const std::string& text);

    void OnStart() override;
    void OnOverlay() override;
    void OnDestroy() override;

    // The course under review, or nothing (a fetch is then started).
    const CourseSummaryModel* GetCurrent();
    void RunRoutine(Routine routine);
    Routine LoadCourses();
    Routine RunCourse(int courseId);

    // What the buttons do.
    void Play();
    void Validate();
    void Delete();
    void DeletePlayer();

    // --- ICourseEditorDelegate ---
    void HandleStopDuringRun() override { CloseEditor(); }
    void HandleContinueAfterRun() override { CloseEditor(); }
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return false; }
    RunExit ContinueLeadsTo() override { return RunExit::List; }
    void HandleSubmit() override {}
    void HandleExit() override { CloseEditor(); }
    bool EnableSubmitAndExit() override { return true; }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override { return false; }
    bool EnableEditing() override { return false; }
    void HandleUnplayableCourse() override;

    CourseEditor* editor() const { return _editor.get(); }
    bool locked() const { return _lock; }
    bool done() const { return _done; }
    size_t queued() const { return _courses.size(); }
    // What the last fetch met, and why the server refused the last action;
    // both shown on the tool (empty when fine).
    const std::string& notice() const { return _notice; }
    const std::string& actionNotice() const { return _actionNotice; }
    // Asks for the reported courses again after a failed fetch.
    void Retry();

  private:
    Routine _RunRoutine(Routine routine);
    void CloseEditor();
    void DropCurrent();
    // A moderator's post for the current course: it leaves the queue at
    // once, and a refusal is told on the tool.
    using Action = Routine (*)(int, bool*, ServerAPI::Call*);
    void RunAction(const char* what, Action action, int id);
    Routine _Action(std::string what, Action action, int id);
    void Refused(const std::string& what, const std::string& reason);

    std::deque<CourseSummaryModel> _courses;
    bool _done = false;
    bool _failed = false;  // the last fetch failed: waits for Retry
    std::string _notice;
    std::string _actionNotice;
    std::shared_ptr<CourseProvider> _provider;
    bool _lock = false;
    std::unique_ptr<CourseEditor> _editor;
    // The course whose data did not decode, told on the tool's interface.
    int _unreadableId = -1;
};

}  // namespace dg
