#pragma once
#include "platform/behaviour.h"
#include "platform/routine.h"

namespace dg {

// Runs the app-wide routines: those that must outlive any screen's UI.
class Context : public Behaviour {
  public:
    Context() { _hooks = 0; }
    static inline Context* ctx = nullptr;

    static void GenerateContext();
    static RoutineHandle StartRoutine(Routine routine);
    static void StopRoutine(RoutineHandle& routine);

    void OnDestroy() override;
};

}  // namespace dg
