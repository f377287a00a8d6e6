/*
 * Keeps one scene node whose behaviour hosts the app-wide routines; GenerateContext has to run
 * before StartRoutine.
 */
#include "services/context.h"

#include "platform/log.h"
#include "platform/scene.h"

namespace dg {

void Context::GenerateContext() {
    if (ctx) ctx->node().Destroy();
    Node* node = Scene::Current()->CreateNode("Context");
    ctx = node->AddBehaviour<Context>();
}

RoutineHandle Context::StartRoutine(Routine routine) {
    if (!ctx) {
        Log::Error("no context to run an app-wide routine on");
        return {};
    }
    // Unqualified, the call would find this static function again and recurse.
    return ctx->Behaviour::StartRoutine(std::move(routine));
}

void Context::StopRoutine(RoutineHandle& routine) {
    routine.Stop();
}

void Context::OnDestroy() {
    // GenerateContext may already have stored a successor, which must stay.
    if (ctx == this) ctx = nullptr;
}

}  // namespace dg
