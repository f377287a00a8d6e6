#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dg {

// A list of callbacks. Connect returns a token; the callback stays connected
// while the token lives (or forever with a discarded token and `keep`).
template <class... Args>
class Signal {
  public:
    using Callback = std::function<void(Args...)>;
    using Token = std::shared_ptr<void>;

    [[nodiscard]] Token Connect(Callback cb) {
        auto slot = std::make_shared<Callback>(std::move(cb));
        _slots.push_back(slot);
        return slot;
    }
    // For subscriptions that last as long as the program.
    void ConnectForever(Callback cb) {
        _forever.push_back(std::make_shared<Callback>(std::move(cb)));
    }

    void Emit(Args... args) {
        // Copy first: callbacks may connect or disconnect.
        std::vector<std::shared_ptr<Callback>> live = _forever;
        std::erase_if(_slots, [](auto& w) { return w.expired(); });
        for (auto& w : _slots)
            if (auto s = w.lock()) live.push_back(s);
        for (auto& s : live) (*s)(args...);
    }
    void Clear() {
        _slots.clear();
        _forever.clear();
    }
    size_t size() const { return _forever.size() + _slots.size(); }

  private:
    std::vector<std::weak_ptr<Callback>> _slots;
    std::vector<std::shared_ptr<Callback>> _forever;
};

}  // namespace dg
