#include "story/story_autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "content/campaign.h"
#include "editor/course_editor.h"
#include "platform/behaviour.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "play/run_player.h"
#include "screens/screen_manager.h"
#include "services/context.h"
#include "story/story_course_screen.h"

namespace dg {

// The private counters, for the routines below.
struct StoryAutoPlayAccess {
    static int& replayWins() { return StoryAutoPlay::_replayWins; }
    static int& fallbacks() { return StoryAutoPlay::_fallbacks; }
    static std::set<std::string>& lost() { return StoryAutoPlay::_lost; }
    static bool enabled() { return !StoryAutoPlay::_folder.empty(); }
};

namespace {
using Access = StoryAutoPlayAccess;

void Say(const std::string& what) {
    std::fprintf(stderr, "autoplay: %s\n", what.c_str());
}

// Whether `editor` still lives: a screen may drop it while this waits.
bool Live(const CourseEditor* editor) {
    const auto& all = CourseEditor::Instances();
    return std::find(all.begin(), all.end(), editor) != all.end() && !editor->disposed();
}

bool Running(const CourseEditor* editor) {
    return Live(editor) && (editor->state() == CourseEditor::PRE_PLAY ||
                            editor->state() == CourseEditor::PLAY_MODE);
}

Routine Wait(double seconds) {
    const double until = GameClock::TimePrecise() + seconds;
    while (GameClock::TimePrecise() < until) co_await NextFrame();
}

// Puts one frame's recorded pointer into the input at the top of the next
// frame: a start runs after the input is polled and before any tick, where
// a replay session sets it too. Routines step too late for that, as the
// next poll would clear this frame's presses.
class RunFeed : public Behaviour {
  public:
    RunFeed(const PointerSample& p, const PointerSample& last, float delta,
            std::shared_ptr<bool> framesDiffer)
        : _p(p), _last(last), _delta(delta), _framesDiffer(std::move(framesDiffer)) {
        _hooks = 0;
    }

    void OnStart() override {
        // The live loop's frame time cannot be set from here: a run whose
        // frames are of another length is reported, not bent to fit.
        if (GameClock::FrameDeltaTime() != _delta) *_framesDiffer = true;
        FeedPointerSample(_p, _last);
        node().Destroy();
    }

  private:
    PointerSample _p, _last;
    float _delta;
    std::shared_ptr<bool> _framesDiffer;
};

// Why `run` cannot be replayed into `editor` as it stands; empty when it can.
std::string Refusal(const CourseEditor& editor, const Run& run) {
    if (run.frames() == 0 || run.pointer.size() != run.frames() || run.tapFrame >= run.frames())
        return "it holds no frames to play";
    if (CourseIdentity(editor.save()) != run.courseId) return "it was recorded on another course";
    if (Screen::width() != run.screenWidth || Screen::height() != run.screenHeight)
        return "it was recorded on a " + std::to_string(run.screenWidth) + "x" +
               std::to_string(run.screenHeight) + " screen, this one is " +
               std::to_string(Screen::width()) + "x" + std::to_string(Screen::height());
    return "";
}

// Replays `run` from a fresh build; `result` says whether it was played at
// all (else `why` says why not). The game clock is the run's from the build
// to the run's end, then the live one again, moved on by what the run took.
Routine Replay(CourseEditor* editor, Run run, bool* played, std::string* why) {
    *played = false;
    // The loop spends time on physics steps as it accumulates; the build must
    // find it holding what the recording's loop held, or the steps fall on
    // other frames. Float frame times drift it by some 1e-8 a second; the
    // values it can hold lie 1/300 s apart.
    const double wanted = run.startTime - run.startPhysicsTime;
    int waited = 0;
    while (std::fabs(GameClock::FrameTime() - GameClock::PhysicsTime() - wanted) > 1e-3) {
        if (++waited > StoryAutoPlay::ALIGN_FRAMES) {
            *why = "the loop's unspent time never matched the run's";
            co_return;
        }
        co_await NextFrame();
        if (!Running(editor) || editor->state() != CourseEditor::PRE_PLAY) {
            *why = "the course was left before the run began";
            co_return;
        }
    }
    const GameClock::Saved live = GameClock::Save();
    const bool mouse = Input::mousePresent();
    Input::Reset();
    Input::SetMousePresent(!run.pointer[0].touch() && run.pointer[0].present());
    editor->SetNextRunSeed(run.seed);
    GameClock::Restore(run.startTime, run.startPhysicsTime);
    editor->ToPrePlay();
    *played = editor->state() == CourseEditor::PRE_PLAY;
    auto framesDiffer = std::make_shared<bool>(false);
    if (*played && run.tapFrame == 0) editor->ToPlayMode();
    for (size_t i = 1; *played && i < run.frames() && Running(editor); ++i) {
        Node* feed = Scene::Current()->CreateNode("RunFeed");
        feed->AddBehaviour<RunFeed>(run.pointer[i], run.pointer[i - 1], run.frameDeltas[i],
                                    framesDiffer);
        co_await NextFrame();
    }
    if (!*played) *why = "the course could not be built again for it";
    if (*framesDiffer) Say("the live frames were not as long as the run's");
    // The thumb comes off the screen: a held pointer would start the next course.
    Input::Reset();
    Input::SetMousePresent(mouse);
    GameClock::Restore(live.time + (GameClock::FrameTime() - run.startTime),
                       live.physicsTime + (GameClock::PhysicsTime() - run.startPhysicsTime));
}

// The summary's way out after a win, as a player takes it.
Routine Celebrate(CourseEditor* editor) {
    if (Live(editor) && editor->state() == CourseEditor::SUCCESS_BOSS_ANIMATION) {
        co_await Wait(StoryAutoPlay::SUMMARY_FOR);
        if (!Live(editor)) co_return;
        editor->FinishSuccess();
    }
    // A host that skips the celebration has already moved on.
    if (!Live(editor) || editor->state() != CourseEditor::SUCCESS) co_return;
    co_await Wait(StoryAutoPlay::SUMMARY_FOR);
    if (Live(editor) && editor->state() == CourseEditor::SUCCESS) editor->HandleSummaryMainClick();
}

Routine Drive(CourseEditor* editor, std::string courseId) {
    // A player sees the course only once the cover has gone.
    while (ScreenManager::locked) co_await NextFrame();
    co_await Wait(StoryAutoPlay::START_AFTER);
    if (!Live(editor) || editor->state() != CourseEditor::PRE_PLAY) co_return;

    if (Access::enabled() && !Access::lost().count(courseId)) {
        std::string why;
        if (std::optional<Run> run = StoryAutoPlay::StoredRun(courseId)) {
            why = Refusal(*editor, *run);
            bool played = false;
            if (why.empty()) co_await Replay(editor, std::move(*run), &played, &why);
            if (played) {
                if (!Live(editor)) co_return;
                if (editor->LastRunIsSuccess()) {
                    ++Access::replayWins();
                    co_await Celebrate(editor);
                    co_return;
                }
                // A stored run that loses here wins in its own replay: the
                // screens built the course otherwise. The retry wins on its own.
                Say("the stored run of " + courseId + " did not win through the screens");
                Access::lost().insert(courseId);
                // Its frames ran out before the course ended: the run is over.
                if (Running(editor)) editor->ToFailure(false);
                if (editor->state() == CourseEditor::FAILURE) {
                    co_await Wait(StoryAutoPlay::SUMMARY_FOR);
                    if (Live(editor) && editor->state() == CourseEditor::FAILURE)
                        editor->HandleSummaryMainClick();
                }
                co_return;
            }
            Say("the stored run of " + courseId + " cannot be replayed: " + why);
        } else {
            Say(courseId + " has no stored run; it wins on its own");
        }
        if (!Live(editor) || editor->state() != CourseEditor::PRE_PLAY) co_return;
    }

    editor->ToPlayMode();
    co_await Wait(StoryAutoPlay::DRIVE_FOR);
    if (!Live(editor) || editor->state() != CourseEditor::PLAY_MODE) co_return;
    editor->ToSuccess();
    ++Access::fallbacks();
    co_await Celebrate(editor);
}
}  // namespace

void StoryAutoPlay::Install(const std::string& runFolder) {
    _replayWins = 0;
    _fallbacks = 0;
    _lost.clear();
    _runFiles.clear();
    _folder = runFolder;
    if (!_folder.empty()) {
        std::ifstream in(_folder + "/" + kCampaignTable, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        auto table = in ? ReadCampaignTable(text, error) : std::nullopt;
        if (!table)
            Say("no campaign table in " + _folder + (error.empty() ? "" : ": " + error));
        else
            for (const CampaignEntry& e : *table)
                if (e.runs > 0) _runFiles[e.id] = _folder + "/" + CampaignRunFile(e, 1);
    }
    StoryCourseScreen::autoPlay = [](CourseEditor& editor, const std::string& courseId) {
        Context::StartRoutine(Drive(&editor, courseId));
    };
}

void StoryAutoPlay::Uninstall() {
    StoryCourseScreen::autoPlay = nullptr;
    _folder.clear();
    _runFiles.clear();
}

std::optional<Run> StoryAutoPlay::StoredRun(const std::string& courseId) {
    auto it = _runFiles.find(courseId);
    if (it == _runFiles.end()) return std::nullopt;
    std::string error;
    std::optional<Run> run = ReadRunFile(it->second, error);
    if (!run) Say(error);
    return run;
}

}  // namespace dg
