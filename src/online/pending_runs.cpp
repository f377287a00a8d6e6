#include "online/pending_runs.h"

#include <nlohmann/json.hpp>

#include "online/player_store.h"
#include "online/server_api.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "services/context.h"

namespace dg {

namespace {

bool sending = false;

nlohmann::json ToJson(const PendingRun& r) {
    return {{"courseId", r.courseId},
            {"like", r.like},
            {"dislike", r.dislike},
            {"report", r.report},
            {"cleared", r.cleared}};
}

}  // namespace

PendingRuns::PendingRuns(SettingsStore* store) : _store(store ? *store : SettingsStore::Main()) {}

std::vector<PendingRun> PendingRuns::All() const {
    std::vector<PendingRun> runs;
    const std::string text = _store.GetString(KEY);
    if (text.empty()) return runs;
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
        r.like = e.value("like", false);
        r.dislike = e.value("dislike", false);
        r.report = e.value("report", false);
        r.cleared = e.value("cleared", false);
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
    if (runs.size() > MAX_ENTRIES) runs.erase(runs.begin());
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
        std::vector<PendingRun> runs = queue.All();
        if (runs.empty()) co_return;
        const PendingRun& r = runs.front();
        SubmitRunModel model{r.courseId, playerId, r.like, r.dislike, r.report, r.cleared};
        auto post = ServerAPI::Post<SubmitRunModel, EmptyModel>("/courses/run", model);
        post->call.offlineAware = true;
        post->call.refusalsReturned = true;
        post->call.panics = false;
        co_await post->Execute();
        if (post->Result()) {
            queue.DropFirst();
        } else if (post->call.refused) {
            // A course deleted meanwhile, say: sending it again cannot help.
            Log::Warning("a waiting run on course " + std::to_string(r.courseId) +
                         " was refused (" + post->call.refusal + "); it is dropped");
            queue.DropFirst();
        } else {
            co_return;  // no answer, or the server failed: the next round
        }
    }
}

void PendingRuns::SendInBackground() {
    if (!sending) Context::StartRoutine(Send());
}

}  // namespace dg
