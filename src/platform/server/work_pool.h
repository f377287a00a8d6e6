#pragma once
// Worker threads fed by a queue with a bound: a job that finds the queue
// full is refused at once, so that its caller can answer "busy" instead of
// making the client wait behind everyone else.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dg {

class WorkPool {
  public:
    WorkPool(int threads, size_t queueLimit);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void Start();
    // False, and `job` dropped, when the queue is full.
    bool TryPost(std::function<void()> job);
    // Runs what is queued, then ends the workers.
    void Stop();

  private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _workers;
    size_t _limit;
    int _threads;
    bool _stopping = false;
};

}  // namespace dg
