#include "online/player_store.h"

#include "online/server_api.h"
#include "online/server_info.h"

namespace dg {

std::string PlayerStore::PlayerPromise::DeviceId() {
    return ServerInfo::DeviceId();
}

Routine PlayerStore::PlayerPromise::Logic() {
    _offline = false;
    if (_player) {
        Resolve(*_player);
        co_return;
    }
    // Screens ask for the player from several routines at once: one fetch
    // serves them all.
    if (_fetching) {
        while (_fetching) co_await NextFrame();
        if (_player)
            Resolve(*_player);
        else
            Reject();
        co_return;
    }
    _fetching = true;
    struct Done {
        bool& fetching;
        ~Done() { fetching = false; }  // also when the routine is stopped
    } done{_fetching};
    auto get = ServerAPI::Get<PlayerModel>("/players", {{"deviceId", DeviceId()}});
    get->SetOfflineAware(offlineAware);
    co_await get->Execute();
    _offline = get->offline();
    if (get->Result()) {
        _player = get->Result();
        Resolve(*_player);
    } else {
        // After a panic (or offline) the callers must not wait for ever.
        Reject();
    }
}

std::shared_ptr<PlayerStore::PlayerPromise> PlayerStore::Get() {
    if (!_promise) _promise = std::make_shared<PlayerPromise>();
    return _promise;
}

void PlayerStore::Clear() {
    _promise.reset();
}

}  // namespace dg
