/*
 * Builds the ghost plan of an online course from up to two runs: it takes a fight's seed from one
 * of them, lists the ghosts that fit it, then writes the title and a line of names and times.
 */
#include "online/online_ghosts.h"

#include "editor/course_editor.h"
#include "play/run_time.h"

namespace dg {

namespace {
constexpr Color BEST_COLOR = Color::Hex(0x8BD3FF);
constexpr Color RIVAL_COLOR = Color::Hex(0xFF6B6B);
}  // namespace

StoryGhostPlan PlanOnlineGhosts(bool fight, const std::optional<Run>& best,
                                const std::optional<RivalRun>& rival) {
    StoryGhostPlan plan;
    const Run* order = rival ? &rival->run : best ? &*best : nullptr;
    if (fight && order) plan.seed = order->seed;
    if (rival) plan.ghosts.push_back({rival->username, rival->run, RIVAL_COLOR});
    // In a fight with a rival seed of 7 and a best seed of 9, only the rival is raced; outside a
    // fight the seeds don't matter.
    if (best && (!fight || !rival || best->seed == rival->run.seed))
        plan.ghosts.push_back({"Your best", *best, BEST_COLOR});
    if (plan.ghosts.empty()) return plan;
    plan.title = rival ? "Racing the best: " + rival->username : "Racing your best";
    for (const GhostEntry& g : plan.ghosts) {
        if (!plan.detail.empty()) plan.detail += "   ";
        plan.detail +=
            g.name + " " + CourseEditor::FormatDurationLeft(static_cast<float>(RunElapsed(g.run)));
    }
    return plan;
}

}  // namespace dg
