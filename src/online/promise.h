#pragma once
#include <optional>
#include <utility>

#include "platform/routine.h"

namespace dg {

// A routine with a result: run Execute (wait for it), then read Result,
// which is empty until Execute has ended and after a failure or a panic.
template <class X>
class IPromise {
  public:
    virtual ~IPromise() = default;
    virtual const std::optional<X>& Result() const = 0;
    virtual Routine Execute() = 0;
};

// The resumable result holder that the online layer derives from. Logic
// must end by calling Resolve or Reject, perhaps after waiting on others.
// Hold a promise in a shared_ptr for as long as its Execute may run.
template <class X>
class Promise : public IPromise<X> {
  public:
    // True from the start of Execute until Resolve or Reject.
    bool Processing = false;

    const std::optional<X>& Result() const override { return _value; }
    bool failed() const { return _fail; }

    Routine Execute() override {
        _fail = false;
        _value.reset();
        Processing = true;
        co_await Logic();
        while (!_value && !_fail) co_await NextFrame();
    }

    void Resolve(X value) {
        Processing = false;
        _value = std::move(value);
    }
    void Reject() {
        Processing = false;
        _fail = true;
    }

  protected:
    virtual Routine Logic() = 0;

    std::optional<X> _value;
    bool _fail = false;
};

}  // namespace dg
