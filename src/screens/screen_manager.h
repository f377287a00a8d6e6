#pragma once
#include <any>
#include <functional>
#include <memory>

#include "platform/routine.h"
#include "screens/screen_controller.h"

namespace dg {

// Changes screens one at a time behind the covering overlay. Requests made
// while a transition runs are dropped, not queued.
class ScreenManager {
  public:
    static inline bool locked = false;

    template <class T>
    void TransitionTo(std::any data = {}) {
        _factory = [] { return std::unique_ptr<ScreenController>(new T()); };
        _data = data;
        Begin(_factory(), std::move(data));
    }
    void RestartCurrent();

    ScreenController* current() const { return _current.get(); }
    ~ScreenManager();

    Routine _TransitionRoutine(std::unique_ptr<ScreenController> controller, std::any data);

  private:
    void Begin(std::unique_ptr<ScreenController> controller, std::any data);

    std::function<std::unique_ptr<ScreenController>()> _factory;
    std::any _data;
    std::unique_ptr<ScreenController> _current;
};

}  // namespace dg
