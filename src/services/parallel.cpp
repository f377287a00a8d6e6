/*
 * Runs two routines at once by starting each on the owner and checking once a frame whether both
 * have cleared their flag.
 */
#include "services/parallel.h"

#include <memory>

#include "platform/behaviour.h"
#include "platform/ref.h"

namespace dg {

namespace {
// Shared ownership keeps the flags valid for whichever of the waiting routine and the two halves
// ends last.
struct ParallelRunner {
    bool firstRunning = true;
    bool secondRunning = true;
};

Routine RunAndClear(Routine routine, std::shared_ptr<ParallelRunner> runner, bool isFirst) {
    // The flag is cleared only after the wrapped routine has run to its end.
    co_await std::move(routine);
    (isFirst ? runner->firstRunning : runner->secondRunning) = false;
}

Routine RunBoth(Behaviour* owner, Routine first, Routine second) {
    auto runner = std::make_shared<ParallelRunner>();
    Ref<Behaviour> alive(owner);
    owner->StartRoutine(RunAndClear(std::move(first), runner, true));
    owner->StartRoutine(RunAndClear(std::move(second), runner, false));
    // The halves die with their owner; then there is nothing left to wait for.
    while ((runner->firstRunning || runner->secondRunning) && alive && alive->isAlive())
        co_await NextFrame();
}
}  // namespace

Routine IEnumeratorUtility::Parallel(Behaviour* owner, Routine first, Routine second) {
    co_await RunBoth(owner, std::move(first), std::move(second));
}

}  // namespace dg
