/*
 * Chooses the ghosts raced on a story course and writes the texts shown for them. On a plain
 * course the author's fastest run joins, while on a fight the seed decides which author run fits.
 * The player's best goes in first, and title and detail are then built from the finished list, so
 * they match it.
 */
#include "story/story_ghosts.h"

#include "editor/course_editor.h"
#include "play/run_time.h"

namespace dg {

namespace {
constexpr Color BEST_COLOR = Color::Hex(0x8BD3FF);
constexpr Color AUTHOR_COLOR = Color::Hex(0xFFD166);

std::string Time(const Run& run) {
    return CourseEditor::FormatDurationLeft(static_cast<float>(RunElapsed(run)));
}

// Equal times keep the earlier run, and an empty list gives null. The result points into `runs`.
const Run* Fastest(const std::vector<Run>& runs) {
    const Run* best = nullptr;
    for (const Run& r : runs)
        if (!best || RunElapsed(r) < RunElapsed(*best)) best = &r;
    return best;
}
}  // namespace

StoryGhostPlan PlanStoryGhosts(bool fight, const std::optional<Run>& best,
                               const std::vector<Run>& author, uint32_t draw) {
    StoryGhostPlan plan;
    const Run* authorRun = nullptr;
    if (!fight) {
        authorRun = Fastest(author);
    } else if (best) {
        plan.seed = best->seed;
        for (const Run& r : author)
            if (r.seed == best->seed) authorRun = &r;
    } else if (!author.empty()) {
        // The empty check above keeps the modulo valid: draw 7 with 3 runs picks index 1.
        authorRun = &author[draw % author.size()];
        plan.seed = authorRun->seed;
    }
    if (best) plan.ghosts.push_back({"Your best", *best, BEST_COLOR});
    if (authorRun) plan.ghosts.push_back({"Author", *authorRun, AUTHOR_COLOR});
    if (plan.ghosts.empty()) return plan;
    plan.title = plan.ghosts.size() > 1
                     ? "Racing your best and the author"
                     : "Racing " + std::string(best ? "your best" : "the author");
    for (const GhostEntry& g : plan.ghosts) {
        if (!plan.detail.empty()) plan.detail += "   ";
        plan.detail += g.name + " " + Time(g.run);
    }
    return plan;
}

}  // namespace dg
