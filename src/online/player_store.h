#pragma once
#include <memory>
#include <optional>
#include <string>

#include "online/models.h"
#include "online/promise.h"

namespace dg {

// The current player as the server knows them, cached while the game runs.
struct PlayerStore {
    class PlayerPromise : public Promise<PlayerModel> {
      public:
        static std::string DeviceId();
        // Set to end at once, without panicking, when the server cannot be
        // reached (the online list shows that as its offline state).
        bool offlineAware = false;
        bool offline() const { return _offline; }

      protected:
        Routine Logic() override;

      private:
        std::optional<PlayerModel> _player;
        bool _offline = false;
        bool _fetching = false;
    };

    // The cached promise, made first when there is none.
    static std::shared_ptr<PlayerPromise> Get();
    // The next Get asks the server again.
    static void Clear();

    static inline std::shared_ptr<PlayerPromise> _promise;
};

}  // namespace dg
