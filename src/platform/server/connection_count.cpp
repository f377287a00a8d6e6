/*
 * Admits or refuses connections under one mutex, since the accept thread opens while loop threads
 * close; each successful TryOpen needs one Close with the same arguments.
 */
#include "platform/server/connection_count.h"

namespace dg {

bool ConnectionCount::TryOpen(const std::string& address, bool capped, int total, int perAddress) {
    std::lock_guard lock(_mutex);
    if (_total >= total) return false;
    if (capped) {
        auto [entry, made] = _perAddress.try_emplace(address, 0);
        if (entry->second >= perAddress) {
            // With a cap of zero, the entry just made must not stay behind.
            if (made) _perAddress.erase(entry);
            return false;
        }
        ++entry->second;
    }
    ++_total;
    return true;
}

void ConnectionCount::Close(const std::string& address, bool capped) {
    std::lock_guard lock(_mutex);
    --_total;
    if (!capped) return;
    auto found = _perAddress.find(address);
    // Erasing at zero limits the map to addresses still connected.
    if (found != _perAddress.end() && --found->second <= 0) _perAddress.erase(found);
}

int ConnectionCount::Total() {
    std::lock_guard lock(_mutex);
    return _total;
}

}  // namespace dg
