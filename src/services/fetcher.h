#pragma once
#include "platform/ref.h"
#include "platform/scene.h"

namespace dg {

// A cached find-by-type: the last object found while it still exists.
template <class T>
class Fetcher {
  public:
    T* Get() {
        if (T* cached = _cache.get(); cached && cached->isAlive()) return cached;
        Scene* scene = Scene::Current();
        T* found = scene ? scene->FindFirst<T>() : nullptr;
        _cache = Ref<T>(found);
        return found;
    }

  private:
    Ref<T> _cache;
};

}  // namespace dg
