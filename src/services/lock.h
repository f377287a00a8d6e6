#pragma once

namespace dg {

// Keeps a second asynchronous flow from starting while the first runs.
// Not a thread lock: everything runs on the main thread.
class Lock {
  public:
    bool locked = false;

    // True when the lock was already held (the caller gives up); otherwise
    // takes it and returns false.
    bool GetLock() {
        if (locked) return true;
        locked = true;
        return false;
    }
    void Release() { locked = false; }
};

}  // namespace dg
