#pragma once
#include <memory>

namespace dg {

// The life token of a scene object: it expires when the object is deleted.
using LifeToken = std::shared_ptr<const int>;

inline LifeToken NewLifeToken() {
    return std::make_shared<const int>(0);
}

// A weak reference to a node or behaviour: get() is null once the object has
// been deleted, so holders never touch a dead object.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _object(object), _alive(object ? object->lifeToken() : nullptr) {}

    T* get() const { return _alive.expired() ? nullptr : _object; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    void reset() { *this = Ref(); }

  private:
    T* _object = nullptr;
    std::weak_ptr<const int> _alive;
};

}  // namespace dg
