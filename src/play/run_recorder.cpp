/*
 * Builds the recording of one run as two lists, frame deltas and pointer samples, where index 0 is
 * the frame of the build. Begin opens it, Sample appends to both lists, Tap notes the start frame
 * and End moves the whole into the last run. Tap and End sample first themselves, so their frame
 * is in the recording whether or not Sample already ran in it.
 */
#include "play/run_recorder.h"

#include "driving/held_steering.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace dg {

PointerSample RunRecorder::CurrentPointer() {
    PointerSample p;
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        p.flags |= PointerSample::TOUCH | PointerSample::PRESENT;
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            p.flags |= PointerSample::HELD;
        p.x = t.position.x;
        p.y = t.position.y;
    } else if (Input::mousePresent()) {
        p.flags |= PointerSample::PRESENT;
        if (Input::GetMouseButton(kMouseLeft)) p.flags |= PointerSample::HELD;
        p.x = Input::mousePosition().x;
        p.y = Input::mousePosition().y;
    }
    // Steering keys and the controller are kept as the pointer x they stand for.
    if (const std::optional<float> key = driving::HeldSteeringX()) {
        // Replaces the x of a finger or mouse read above, while y and the HELD flag stay as they
        // were.
        p.flags |= PointerSample::PRESENT;
        p.x = *key;
    }
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return) ||
        Input::GetPadButtonDown(PadButton::A))
        p.flags |= PointerSample::START_KEY;
    return p;
}

void RunRecorder::Begin(uint64_t courseId, uint32_t seed) {
    Run run;
    run.courseId = courseId;
    run.seed = seed;
    run.screenWidth = Screen::width();
    run.screenHeight = Screen::height();
    run.startTime = GameClock::FrameTime();
    run.startPhysicsTime = GameClock::PhysicsTime();
    // Frame 0 is the frame of the build itself: its input may already tap.
    run.frameDeltas.push_back(GameClock::FrameDeltaTime());
    run.pointer.push_back(CurrentPointer());
    // Keeps a Sample later in the build frame from adding that frame twice.
    _lastFrame = GameClock::FrameCount();
    _tapped = false;
    _recording = std::move(run);
}

void RunRecorder::Sample() {
    if (!_recording || GameClock::FrameCount() <= _lastFrame) return;
    // A wait of an hour before the tap is no run anyone replays.
    if (_recording->frames() >= kMaxRunFrames) {
        _recording.reset();
        return;
    }
    _lastFrame = GameClock::FrameCount();
    _recording->frameDeltas.push_back(GameClock::FrameDeltaTime());
    _recording->pointer.push_back(CurrentPointer());
}

void RunRecorder::Tap() {
    if (!_recording) return;
    Sample();
    // Sample may just have dropped a recording that reached kMaxRunFrames.
    if (!_recording) return;
    // Index of the newest sample: a tap in the build frame gives 0.
    _recording->tapFrame = static_cast<uint32_t>(_recording->frames() - 1);
    _tapped = true;
}

void RunRecorder::End(bool won) {
    if (!_recording || !_tapped) return;
    Sample();
    if (!_recording) return;
    _lastRun = std::move(_recording);
    // A moved-from optional still counts as holding a value, so without this recording() would
    // stay true.
    _recording.reset();
    if (won) _lastWin = _lastRun;
}

}  // namespace dg
