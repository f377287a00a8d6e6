/*
 * Hands course drafts from the calling thread to one worker that encodes and stores them. Write
 * and Clear both go through Queue into a single slot, Work empties it, and Exists and Read flush
 * first so that they see the latest request. The not-sent mark bypasses the queue and changes the
 * store at once.
 */
#include "online/course_draft.h"

#include "course/course_file.h"
#include "course/stream_text.h"
#include "platform/settings_store.h"

namespace dg {

namespace {

// Beside the draft's key: the name of a submission that got no answer.
constexpr const char* NOT_SENT_SUFFIX = "_NOT_SENT";

}  // namespace

std::string CourseDraft::Key(int courseId) {
    return courseId < 0 ? "EDITOR_DRAFT" : "EDITOR_DRAFT_" + std::to_string(courseId);
}

CourseDraft::CourseDraft(std::string key, SettingsStore* store)
    : _key(std::move(key)), _store(store ? *store : SettingsStore::Main()) {}

CourseDraft::~CourseDraft() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, or the worker could test its condition, miss the wake-up and sleep
        // on, and the join would never return.
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

std::string CourseDraft::Encode(const CourseModel& course) {
    return ObjectToString(course);
}

void CourseDraft::Write(CourseModel course) {
    Queue(std::move(course));
}

void CourseDraft::Clear() {
    _store.DeleteKey(_key + NOT_SENT_SUFFIX);
    Queue(std::nullopt);
}

void CourseDraft::MarkNotSent(const std::string& name) {
    _store.SetString(_key + NOT_SENT_SUFFIX, name);
}

std::optional<std::string> CourseDraft::NotSentName() const {
    if (!_store.HasKey(_key + NOT_SENT_SUFFIX)) return std::nullopt;
    return _store.GetString(_key + NOT_SENT_SUFFIX);
}

void CourseDraft::Queue(std::optional<CourseModel> course) {
    {
        std::lock_guard lock(_mutex);
        // Two writes queued during a slow one leave just the second. An empty course still fills
        // the outer optional, which is how Work tells a removal from no work.
        _pending = std::move(course);
        if (!_worker.joinable()) _worker = std::thread([this] { Work(); });
    }
    _wake.notify_one();
}

void CourseDraft::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _pending || _stop; });
        if (!_pending) return;  // stopping with nothing left
        std::optional<CourseModel> course = std::move(*_pending);
        // Moving out leaves the outer optional engaged, so without the reset the loop would take
        // the same slot again.
        _pending.reset();
        // Raised before the lock is released, else Flush could see an empty slot and return in
        // mid-write.
        _busy = true;
        lock.unlock();
        if (course)
            _store.SetString(_key, Encode(*course));
        else
            _store.DeleteKey(_key);
        lock.lock();
        _busy = false;
        ++_done;
        _idle.notify_all();
    }
}

void CourseDraft::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return !_pending && !_busy; });
}

uint64_t CourseDraft::done() const {
    std::lock_guard lock(_mutex);
    return _done;
}

bool CourseDraft::idle() const {
    std::lock_guard lock(_mutex);
    return !_pending && !_busy;
}

bool CourseDraft::Exists() {
    Flush();
    return _store.HasKey(_key);
}

std::optional<CourseModel> CourseDraft::Read(const Entities* entities, std::string& error) {
    Flush();
    if (!_store.HasKey(_key)) {
        error = "no draft";
        return std::nullopt;
    }
    return DecodeCourseFile(_store.GetString(_key), entities, error);
}

}  // namespace dg
