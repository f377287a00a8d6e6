/*
 * Keeps unsent runs as one JSON list in the settings store and delivers them from the front. Add
 * and DropFirst each read the whole list through All, change it and write it back with Store, so
 * no copy is held in memory between calls. Send works on the first entry, drops it once it is
 * delivered or refused, and ends at the first one without an answer. The file-wide `sending` flag
 * keeps two rounds from overlapping, which could send an entry twice.
 */
#include "online/pending_runs.h"

#include <nlohmann/json.hpp>

#include "online/leaderboard_models.h"
#include "online/player_store.h"
#include "online/server_api.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "services/context.h"

namespace dg {

namespace {

bool sending = false;

nlohmann::json ToJson(const PendingRun& r) {
    nlohmann::json j = {{"courseId", r.courseId},
                        {"like", r.like},
                        {"dislike", r.dislike},
                        {"report", r.report},
                        {"cleared", r.cleared}};
    if (!r.run.empty()) j["run"] = r.run;
    return j;
}

// A stored field of the wanted type, else the default: a damaged entry must
// not stop the game.
bool Flag(const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    return it != e.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

PendingRuns::PendingRuns(SettingsStore* store) : _store(store ? *store : SettingsStore::Main()) {}

std::vector<PendingRun> PendingRuns::All() const {
    std::vector<PendingRun> runs;
    const std::string text = _store.GetString(KEY);
    if (text.empty()) return runs;
    // Exceptions are off: broken text parses to a discarded value, which is no array and takes the
    // branch below.
    nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        Log::Warning("the runs waiting for the server cannot be read; they are kept as they are");
        return runs;
    }
    for (const nlohmann::json& e : list) {
        if (!e.is_object() || !e.contains("courseId") || !e["courseId"].is_number_integer())
            continue;
        PendingRun r;
        r.courseId = e["courseId"].get<int>();
        r.like = Flag(e, "like");
        r.dislike = Flag(e, "dislike");
        r.report = Flag(e, "report");
        r.cleared = Flag(e, "cleared");
        if (auto it = e.find("run"); it != e.end() && it->is_string())
            r.run = it->get<std::string>();
        runs.push_back(r);
    }
    return runs;
}

void PendingRuns::Store(const std::vector<PendingRun>& runs) {
    if (runs.empty()) {
        _store.DeleteKey(KEY);
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const PendingRun& r : runs) list.push_back(ToJson(r));
    if (!_store.SetString(KEY, list.dump()))
        Log::Warning("a run waiting for the server could not be stored");
}

void PendingRuns::Add(const PendingRun& run) {
    std::vector<PendingRun> runs = All();
    runs.push_back(run);
    // Only the run text is dropped; the entry and its clear stay.
    if (runs.back().run.size() > MAX_RUN_TEXT) runs.back().run.clear();
    // Each Add brings one entry, so removing one is enough to hold the limit.
    if (runs.size() > MAX_ENTRIES) runs.erase(runs.begin());
    size_t withRuns = 0;
    // Counted from the newest: with 52 entries carrying runs, the two oldest lose theirs. Entries
    // without a run are not counted.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (!it->run.empty() && ++withRuns > MAX_RUNS) it->run.clear();
    Store(runs);
}

void PendingRuns::DropFirst() {
    std::vector<PendingRun> runs = All();
    if (runs.empty()) return;
    runs.erase(runs.begin());
    Store(runs);
}

Routine PendingRuns::Send() {
    if (sending) co_return;
    sending = true;
    // Declared after the check above, so a round turned away there does not clear the flag of the
    // one under way.
    struct Done {
        ~Done() { sending = false; }  // also when the routine is stopped
    } done;
    PendingRuns queue;
    if (queue.All().empty()) co_return;
    auto player = PlayerStore::Get();
    const bool aware = player->offlineAware;
    player->offlineAware = true;
    co_await player->Execute();
    player->offlineAware = aware;
    if (!player->Result()) co_return;
    const int playerId = player->Result()->id;
    for (;;) {
        // Read afresh each time, so runs added while the last post was awaited are sent in this
        // round too.
        std::vector<PendingRun> runs = queue.All();
        if (runs.empty()) co_return;
        const PendingRun r = runs.front();
        ServerAPI::Call call;
        call.offlineAware = true;
        call.refusalsReturned = true;
        call.panics = false;
        bool delivered = false;
        // An entry whose run was dropped goes this way, with its `cleared` flag still set.
        if (r.run.empty()) {
            SubmitRunModel model{r.courseId, playerId, r.like, r.dislike, r.report, r.cleared};
            auto post = ServerAPI::Post<SubmitRunModel, EmptyModel>("/courses/run", model);
            post->call = call;
            co_await post->Execute();
            delivered = post->Result().has_value();
            // The outcome is copied back, because `post` ends with this block and the refusal is
            // read after it.
            call = post->call;
        } else {
            // A clear with its run: the server checks and ranks it now.
            SubmitClearModel model{{r.courseId, playerId, r.like, r.dislike, r.report, true},
                                   r.run};
            auto post =
                ServerAPI::Post<SubmitClearModel, SubmitClearAnswerModel>("/courses/run", model);
            post->call = call;
            co_await post->Execute();
            delivered = post->Result().has_value();
            call = post->call;
        }
        if (delivered) {
            queue.DropFirst();
        } else if (call.refused) {
            // A course deleted meanwhile, say: sending it again cannot help.
            Log::Warning("a waiting run on course " + std::to_string(r.courseId) +
                         " was refused (" + call.refusal + "); it is dropped");
            queue.DropFirst();
        } else {
            // The entry stays in the queue, so a later round can try it again.
            co_return;  // no answer, or the server failed: the next round
        }
    }
}

void PendingRuns::SendInBackground() {
    if (!sending) Context::StartRoutine(Send());
}

}  // namespace dg
