#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "course/course_model.h"

namespace dg {

class Entities;
class SettingsStore;

// The editor's unsubmitted course, kept in the settings store under one key
// as the course's base64 text (the form the course file decoder reads), so
// that a crash, a kill or a closed app never loses the player's work.
// Encoding and writing happen on a worker thread, off the frame: a write
// waiting there is replaced by a newer one, and Clear drops it. The store
// is SQLite in serialized mode, safe to share with the main thread.
class CourseDraft {
  public:
    // The key of a new course's draft ("EDITOR_DRAFT"), or of the draft of
    // the course the server holds as `courseId`.
    static std::string Key(int courseId = -1);

    // Without a store, the game's main settings store.
    explicit CourseDraft(std::string key, SettingsStore* store = nullptr);
    // Finishes what is queued first: nothing handed over is dropped.
    ~CourseDraft();
    CourseDraft(const CourseDraft&) = delete;
    CourseDraft& operator=(const CourseDraft&) = delete;

    // Queues `course` (its duration and fight flag included) for the store.
    void Write(CourseModel course);
    // Queues the removal of the draft (and of its "not sent yet" mark).
    void Clear();
    // Marks the draft as a submission that did not reach the server, under
    // the name it was submitted with; the editor says so when it offers it.
    void MarkNotSent(const std::string& name);
    // The name of a submission that was not sent yet, or nothing.
    std::optional<std::string> NotSentName() const;
    // Returns once everything queued is in the store.
    void Flush();

    bool Exists();
    // The stored course, or nothing (with `error` set) when there is none or
    // it cannot be read back; the course is not validated.
    std::optional<CourseModel> Read(const Entities* entities, std::string& error);

    const std::string& key() const { return _key; }
    // Writes and removals that reached the store.
    uint64_t done() const;
    // Nothing waits for the worker and it is not writing.
    bool idle() const;

    static std::string Encode(const CourseModel& course);

  private:
    void Queue(std::optional<CourseModel> course);
    void Work();

    std::string _key;
    SettingsStore& _store;
    mutable std::mutex _mutex;
    std::condition_variable _wake, _idle;
    // What waits for the worker: a course to write, or nothing to clear.
    std::optional<std::optional<CourseModel>> _pending;
    bool _busy = false;
    bool _stop = false;
    uint64_t _done = 0;
    std::thread _worker;
};

}  // namespace dg
