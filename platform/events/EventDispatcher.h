#pragma once
// Listener identity and delivery rules:
//  - A listener is identified by (owner, member function) or by a free function; adding the
//    same one twice for a type keeps one registration, removing an absent one does nothing.
//  - An owner is a Trackable; once it is destroyed its listeners are never called.
//  - Delivery works on a snapshot: a listener added while an event is being delivered misses
//    that event. A listener removed during delivery is not called afterwards, not even for
//    the event in flight (so a fade that ends itself, or a body that leaves the stage, stops
//    hearing at once).
//  - A listener that throws ends only itself: the error is caught here, one trace line names
//    the event type, and delivery goes on.
//  - Dispatching an event object that was already dispatched dispatches a copy.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Trackable.h"
#include "platform/events/Event.h"

namespace rt {

class DisplayObject;

struct ListenerKey {
    const void* owner = nullptr;
    std::string fn;  // the bytes of the function or member-function pointer
    bool operator==(const ListenerKey& o) const { return owner == o.owner && fn == o.fn; }
};

class EventDispatcher : public Trackable {
public:
    using Handler = std::function<void(Event&)>;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher() override;

    template <class Owner, class Ev>
    void addEventListener(const String& type, Owner* owner, void (Owner::*fn)(Ev&)) {
        static_assert(std::is_base_of_v<Trackable, Owner>, "listener owners must be Trackable");
        addListener(type, memberKey(owner, fn), owner->lifeToken(), adapt<Ev>([owner, fn](Ev& e) { (owner->*fn)(e); }));
    }
    template <class Owner, class Ev>
    void removeEventListener(const String& type, Owner* owner, void (Owner::*fn)(Ev&)) {
        removeListener(type, memberKey(owner, fn));
    }
    template <class Owner, class Ev>
    bool hasEventListenerFor(const String& type, Owner* owner, void (Owner::*fn)(Ev&)) const {
        return hasListener(type, memberKey(owner, fn));
    }

    template <class Ev>
    void addEventListener(const String& type, void (*fn)(Ev&)) {
        addListener(type, freeKey(fn), std::weak_ptr<void>(), adapt<Ev>([fn](Ev& e) { fn(e); }));
    }
    template <class Ev>
    void removeEventListener(const String& type, void (*fn)(Ev&)) {
        removeListener(type, freeKey(fn));
    }
    template <class Ev>
    bool hasEventListenerFor(const String& type, void (*fn)(Ev&)) const {
        return hasListener(type, freeKey(fn));
    }

    // A listener with an explicit identity (closures, tests). A null token never expires.
    void addListener(const String& type, ListenerKey key, std::weak_ptr<void> token, Handler h);
    void removeListener(const String& type, const ListenerKey& key);
    bool hasListener(const String& type, const ListenerKey& key) const;

    // Forgets every listener of every type, as if each had been removed.
    void removeAllListeners();

    bool hasEventListener(const String& type) const;
    size_t listenerCount(const String& type) const;

    // Synchronous: every listener has run when it returns. Returns false when a cancelable
    // event had its default prevented.
    bool dispatchEvent(Event& e);
    bool dispatchEvent(Event&& e) { return dispatchEvent(static_cast<Event&>(e)); }

    // The display list overrides this to give the bubbling path (target first, then each
    // ancestor up to the stage).
    virtual void propagationPath(std::vector<EventDispatcher*>& out);
    virtual DisplayObject* asDisplayObject() { return nullptr; }

    // Delivers to this object's own listeners only, with target and current target as given.
    void deliver(Event& e, EventDispatcher* target);

    // Runs when the outermost dispatch has ended (frame scripts entered by calls wait for it).
    static void setAfterOutermostDispatch(void (*hook)());
    static int dispatchDepth();

protected:
    // Called when the first listener of a type is added and when the last one goes.
    virtual void onListenersChanged(const String& /*type*/, bool /*hasAny*/) {}

private:
    struct Registration {
        ListenerKey key;
        std::weak_ptr<void> token;
        bool tracked = false;
        Handler handler;
        bool removed = false;
    };
    struct TypeList {
        String type;
        std::vector<std::shared_ptr<Registration>> regs;
    };
    TypeList* find(const String& type);
    const TypeList* find(const String& type) const;
    // Forgets the registrations whose owner has been destroyed.
    static void dropDead(TypeList& list);

    template <class F, class Fn>
    static std::string bytesOf(Fn fn) {
        std::string s(sizeof(fn), '\0');
        std::memcpy(s.data(), &fn, sizeof(fn));
        return s;
    }
    template <class Owner, class Fn>
    static ListenerKey memberKey(Owner* owner, Fn fn) {
        return ListenerKey{static_cast<const void*>(owner), bytesOf<void>(fn)};
    }
    template <class Fn>
    static ListenerKey freeKey(Fn fn) {
        return ListenerKey{nullptr, bytesOf<void>(fn)};
    }
    template <class Ev, class F>
    static Handler adapt(F f) {
        if constexpr (std::is_same_v<Ev, Event>) {
            return Handler(std::move(f));
        } else {
            return [f = std::move(f)](Event& e) {
                auto* typed = dynamic_cast<Ev*>(&e);
                if (!typed) throw TypeError("Type Coercion failed: the event is not of the listener's type");
                f(*typed);
            };
        }
    }

    std::vector<TypeList> lists_;
};

}  // namespace rt
