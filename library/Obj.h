#pragma once
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

namespace rt {
class TextField;
class TLFTextField;
}  // namespace rt

// Small display-list helpers; above all the lookup of a container's child by instance name,
// which is how the named instances of the art are found.
class Obj {
public:
    Obj() = default;

    // The type under which a looked-up child is handed back: the first of movie clip, plain
    // text field and rich text field that it is, or untyped.
    enum class Kind { None, MovieClip, TextField, TLFTextField, Untyped };

    // A looked-up child: the object itself (never a copy) and its kind; null when missing.
    struct Child {
        rt::DisplayObject* object = nullptr;
        Kind kind = Kind::None;

        operator rt::DisplayObject*() const { return object; }
        explicit operator bool() const { return object != nullptr; }
        // The child as T, or null when it is not one (as the content's own casts behave).
        template <class T>
        T* as() const {
            return dynamic_cast<T*>(object);
        }
        rt::MovieClip* movieClip() const;
        rt::TextField* textField() const;
        rt::TLFTextField* tlfTextField() const;
    };

    // The direct child of `on` named `name` (the first in index order). A null container
    // raises TypeError; a missing name gives an empty result.
    static Child get(const rt::String& name, rt::DisplayObjectContainer* on);
    // The same child as the given class (or a subclass), else null.
    template <class T>
    static T* get(const rt::String& name, rt::DisplayObjectContainer* on) {
        return dynamic_cast<T*>(lookUp(name, on));
    }

    // Stops the timelines of a movie clip and all below it (an error there is dropped), then
    // takes target out of its parent; a target without a parent raises TypeError.
    static void remove(rt::DisplayObject* target);

    // Makes target a button whose clicks go to onClick: a movie clip stops passing the pointer
    // to its children and shows the hand; the click listener is replaced, never doubled.
    // A null target, or one that sends no events, is ignored.
    template <class T, class Owner, class Ev>
    static void setButton(T* target, Owner* owner, void (Owner::*onClick)(Ev&)) {
        if (rt::EventDispatcher* d = prepareButton(dispatcherOf(target))) {
            d->removeEventListener(rt::MouseEvent::CLICK, owner, onClick);
            d->addEventListener(rt::MouseEvent::CLICK, owner, onClick);
        }
    }
    template <class T, class Ev>
    static void setButton(T* target, void (*onClick)(Ev&)) {
        if (rt::EventDispatcher* d = prepareButton(dispatcherOf(target))) {
            d->removeEventListener(rt::MouseEvent::CLICK, onClick);
            d->addEventListener(rt::MouseEvent::CLICK, onClick);
        }
    }
    template <class Owner, class Ev>
    static void setButton(std::nullptr_t, Owner*, void (Owner::*)(Ev&)) {}
    template <class Ev>
    static void setButton(std::nullptr_t, void (*)(Ev&)) {}

    // Whether targ is on the stage (the stage itself is not).
    static bool imInStage(rt::DisplayObject* targ);

    // Swaps target with the top child of its parent, which must be a movie clip.
    static void moveToFront(rt::MovieClip* target);

    // Calls onSomthingAdded on target and on every movie clip reachable from it through movie
    // clips, each time anything is added to target or below it, until target leaves the stage.
    static void onAddSomething(rt::MovieClip* target, std::function<void(rt::MovieClip*)> onSomthingAdded);

    // Every container under onThe (onThe included) named `name`: the reverse of a depth-first
    // walk (deepest last match first, onThe last). A null onThe throws "whattt???".
    static std::vector<rt::DisplayObjectContainer*> getAllChilds(const rt::String& name,
                                                                 rt::DisplayObjectContainer* onThe);

    // Forgets every watched clip.
    static void resetStatics();

private:
    static rt::DisplayObject* lookUp(const rt::String& name, rt::DisplayObjectContainer* on);
    template <class T>
    static rt::EventDispatcher* dispatcherOf(T* target) {
        if constexpr (std::is_base_of_v<rt::EventDispatcher, T>)
            return target;
        else if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<rt::EventDispatcher*>(target);
        else
            return nullptr;
    }
    static rt::EventDispatcher* prepareButton(rt::EventDispatcher* target);
    static void someThingAdded(rt::Event& e);
    static void thisIsAdded(rt::MovieClip* target, const std::function<void(rt::MovieClip*)>& onAddFunc);
    static void unLoaded(rt::Event& e);

    struct Watched {
        std::shared_ptr<rt::MovieClip> clip;
        std::function<void(rt::MovieClip*)> func;
    };
    // The function of each watched clip; the entry holds the clip until it leaves the stage.
    static inline std::map<const rt::MovieClip*, Watched> onAddedHelper;
};
