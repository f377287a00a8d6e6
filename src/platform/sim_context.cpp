#include "platform/sim_context.h"

namespace dg {

namespace detail {
constinit thread_local SimContext* tCurrentContext = nullptr;
}  // namespace detail

SimContext& SimContext::ThreadDefault() {
    // Each thread has its own, so a thread that never enters a world's scope
    // still shares nothing with the others.
    static thread_local SimContext own;
    return own;
}

}  // namespace dg
