#pragma once
// Every display object is made with rt::make<T>(...). The object's shared_ptr exists before its
// constructor runs, so a constructor body can hand `this` to the display list, to listeners and
// to the `ME` statics that the content keeps, as the content's constructors do.
#include <memory>
#include <new>
#include <utility>

namespace rt {

class DisplayObject;

namespace detail {
// The shared pointer of the object under construction; DisplayObject's constructor takes it.
std::weak_ptr<DisplayObject>& pendingSelf();

template <class T>
struct Holder {
    alignas(T) unsigned char storage[sizeof(T)];
    bool constructed = false;
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
        if (constructed) std::launder(reinterpret_cast<T*>(storage))->~T();
    }
};
}  // namespace detail

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto holder = std::make_shared<detail::Holder<T>>();
    T* raw = reinterpret_cast<T*>(holder->storage);
    std::shared_ptr<T> self(holder, raw);
    auto previous = detail::pendingSelf();
    detail::pendingSelf() = std::static_pointer_cast<DisplayObject>(self);
    try {
        new (holder->storage) T(std::forward<Args>(args)...);
    } catch (...) {
        detail::pendingSelf() = previous;
        throw;
    }
    holder->constructed = true;
    detail::pendingSelf() = previous;
    return std::shared_ptr<T>(holder, std::launder(raw));
}

}  // namespace rt
