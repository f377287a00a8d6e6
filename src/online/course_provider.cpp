/*
 * Gets the player first, because the page query needs the player's id, then one page, and ends in
 * Resolve or in Reject with the cause kept.
 */
#include "online/course_provider.h"

#include "online/player_store.h"
#include "online/server_calls.h"

namespace dg {

Routine CourseProvider::Logic() {
    _offline = false;
    _refusal.clear();
    auto player = PlayerStore::Get();
    player->offlineAware = offlineAware;
    co_await player->Execute();
    player->offlineAware = false;
    if (!player->Result()) {
        _offline = player->offline();
        Reject();
        co_return;
    }
    auto page =
        ServerCalls::GetCourses(_query, player->Result()->id, _offset, _offset + _coursePerRequest);
    page->SetOfflineAware(offlineAware);
    page->call.moderator = moderator;
    page->call.refusalsReturned = moderator;
    co_await page->Execute();
    if (!page->Result()) {
        _offline = page->offline();
        _refusal = page->call.refusal;
        Reject();
        co_return;
    }
    // Moves on only after success, so a failed page is asked for again. With 10 per request: 0 to
    // 10, then 10 to 20.
    _offset += _coursePerRequest;
    Resolve(*page->Result());
}

}  // namespace dg
