/*
 * Runs posted jobs on a fixed number of threads fed from one bounded queue. A full queue refuses a
 * job at once, and Stop lets the workers empty the queue before it joins them.
 */
#include "platform/server/work_pool.h"

namespace dg {

WorkPool::WorkPool(int threads, size_t queueLimit) : _limit(queueLimit), _threads(threads) {}

WorkPool::~WorkPool() {
    Stop();
}

void WorkPool::Start() {
    std::lock_guard lock(_mutex);
    _stopping = false;
    for (int i = 0; i < _threads; ++i) _workers.emplace_back([this] { Work(); });
}

bool WorkPool::TryPost(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        if (_jobs.size() >= _limit) return false;
        _jobs.push_back(std::move(job));
    }
    _ready.notify_one();
    return true;
}

void WorkPool::Stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        // Taken out under the lock but joined outside it, since workers need the mutex to finish;
        // a repeated Stop finds none to join.
        workers.swap(_workers);
    }
    _ready.notify_all();
    for (std::thread& t : workers) t.join();
}

void WorkPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _ready.wait(lock, [&] { return _stopping || !_jobs.empty(); });
            // Stopping alone does not end a worker: jobs still queued run first.
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

}  // namespace dg
