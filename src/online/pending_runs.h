#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/routine.h"

namespace dg {

class SettingsStore;

// A play of an online course that the server has not heard of yet: made
// while it could not be reached, kept until it answers again.
struct PendingRun {
    int courseId = -1;
    bool like = false;
    bool dislike = false;
    bool report = false;
    bool cleared = false;
    // A clear's winning run (base64 of a run file) for the leaderboard; empty:
    // none, or dropped from an old entry (its clear still counts).
    std::string run;

    bool operator==(const PendingRun&) const = default;
};

// The runs and ratings waiting for the server, oldest first, in the settings
// store under "PENDING_RUNS" (a JSON list), so that a closed or killed game
// loses none of them. Every change is written at once.
//
// Use: a caller whose send got no answer calls Add and goes on; Send, started
// whenever the server has just answered (the online list does so), delivers
// what waits. A clear made offline is one Add with `cleared` set. New kinds
// of entry add fields here and in the store's JSON; entries written before
// them read with their defaults.
class PendingRuns {
  public:
    static constexpr const char* KEY = "PENDING_RUNS";
    // Most entries kept: beyond it the oldest go first (months offline).
    static constexpr size_t MAX_ENTRIES = 1000;
    // Runs kept with their clears: older entries keep their clear but lose
    // their run, so the queue stays small however long the game is offline.
    static constexpr size_t MAX_RUNS = 50;
    // A run longer than any the server takes (its body limit) is not kept.
    static constexpr size_t MAX_RUN_TEXT = 400 * 1024;

    // Without a store, the game's main settings store.
    explicit PendingRuns(SettingsStore* store = nullptr);

    void Add(const PendingRun& run);
    std::vector<PendingRun> All() const;
    size_t size() const { return All().size(); }
    // Drops the oldest entry (it was delivered, or refused for good).
    void DropFirst();

    // Sends what waits in the main store, oldest first, each once: a
    // delivered or refused run leaves the queue; the first that gets no
    // answer (or a server failure) stops the round and stays, for the next.
    // Never panics. A round already under way makes this one end at once.
    static Routine Send();
    // Send on the game's routine runner, outliving the screen that asked.
    static void SendInBackground();

  private:
    void Store(const std::vector<PendingRun>& runs);

    SettingsStore& _store;
};

}  // namespace dg
