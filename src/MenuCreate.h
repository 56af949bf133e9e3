#pragma once
// A generic list: one item per data value, laid out in a row or a column with fixed gaps, each
// item easing every frame from a first position toward its place. A press and release on an
// item calls the owner back with the item's index, unless the pointer travelled more than 30
// stage units in x or in y in between, so that a drag that scrolls the list selects nothing.
#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

class MenuCreateTestPeer;

class MenuCreate : public rt::MovieClip {
public:
    // The data values and the extra parameter of `param` are untyped, as the items take them.
    using Value = std::any;
    using Array = std::vector<Value>;
    using Callback = std::function<void(int32_t index)>;

    // An item class as the list reaches it: a no-argument constructor, and the item's
    // `setUp(value)`, `selected()` and `param(parameter)` looked up on the class when the list
    // calls them. A member the class does not have raises rt::TypeError at the call, and so
    // does a value of a type the member does not take.
    struct ItemClass {
        std::function<std::shared_ptr<rt::Sprite>()> construct;
        std::function<void(rt::DisplayObject&, const Value&)> setUp;
        std::function<void(rt::DisplayObject&)> selected;
        std::function<void(rt::DisplayObject&, const Value&)> param;
    };
    template <class T>
    static ItemClass itemsClass();

    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    MenuCreate();

    // Empties the list and (re)installs its listeners; the stage listener of the tap filter
    // only when the list is on the stage.
    void reset();

    // Builds one item per value of menuItems and starts easing them into place. Layout
    // parameters left at their defaults keep the values of the previous call.
    void setUp(const Array& menuItems, Callback afterCalls, const ItemClass& itemsClass, double firstPositionMulty = 1,
               double lastActiveMenu = kInfinity, double deltaX = kInfinity, double deltaY = kInfinity,
               int32_t DirectionX = -10, int32_t DirectionY = -10, double zeroPositionX = kInfinity,
               double zeroPositionY = kInfinity, double AnimSpeed = -1);

    // Release on the list: completes an armed tap on the item under the pointer.
    void buttonSelected(rt::MouseEvent& e);
    // One easing step of every item.
    void anim(rt::Event& e);
    // Calls the item's own `selected()`; a missing item or member is logged, not raised.
    void selected(uint32_t id);
    // Calls the item's own `param(parameter)`; a missing item or member is logged, not raised.
    void param(const Value& parameter, uint32_t ItemID);

    // Sign of the step from one item to the next: -1 leftward / upward, 1 rightward / downward.
    int32_t directionX = -1;
    int32_t directionY = 0;
    double dx = 20;
    double dy = 20;
    double X0 = 0;
    double Y0 = 0;
    // Each frame an item covers 1 / animSpeed of its remaining distance.
    double animSpeed = 10;

private:
    friend class ::MenuCreateTestPeer;

    void unLoad(rt::Event& e);
    // Disarms the tap unconditionally; kept for owners that want to cancel a tap themselves.
    void premevtSelectiom(rt::Event& e);
    void premevtSelectiom2(rt::Event& e);
    void startSelection(rt::Event& e);

    std::vector<std::shared_ptr<rt::Sprite>> menuItemsObjects;
    std::vector<double> menuY;
    std::vector<double> menuX;
    std::vector<int32_t> indexs;
    Callback onClick;
    double mousePoseX = std::numeric_limits<double>::quiet_NaN();
    double mousePoseY = std::numeric_limits<double>::quiet_NaN();
    bool selectAcssepted = false;
    // The list's change stamp when every item was last found on its place (0: some moving).
    uint64_t landedAt_ = 0;
    // The class the current items were made from: their members are reached through it.
    ItemClass itemCalls_;
};

namespace menu_create_detail {

template <class M>
struct ArgOf;
template <class C, class R, class A>
struct ArgOf<R (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct ArgOf<R (C::*)(A) const> {
    using type = std::remove_cvref_t<A>;
};

template <class A>
A valueAs(const std::any& v) {
    if constexpr (std::is_same_v<A, std::any>) {
        return v;
    } else {
        if (const A* p = std::any_cast<A>(&v)) return *p;
        throw rt::TypeError("Type Coercion failed: the value is not of the type the item takes");
    }
}

template <class T>
T& itemAs(rt::DisplayObject& o) {
    auto* t = dynamic_cast<T*>(&o);
    if (!t) throw rt::TypeError("Type Coercion failed: the item is not of the list's item class");
    return *t;
}

}  // namespace menu_create_detail

template <class T>
MenuCreate::ItemClass MenuCreate::itemsClass() {
    static_assert(std::is_base_of_v<rt::Sprite, T>, "list items are sprites or movie clips");
    namespace d = menu_create_detail;
    ItemClass c;
    c.construct = [] { return std::static_pointer_cast<rt::Sprite>(rt::make<T>()); };
    if constexpr (requires { &T::setUp; }) {
        using A = typename d::ArgOf<decltype(&T::setUp)>::type;
        c.setUp = [](rt::DisplayObject& o, const Value& v) { d::itemAs<T>(o).setUp(d::valueAs<A>(v)); };
    } else {
        c.setUp = [](rt::DisplayObject&, const Value&) { throw rt::TypeError("setUp is not a function of the item"); };
    }
    if constexpr (requires(T & t) { t.selected(); }) {
        c.selected = [](rt::DisplayObject& o) { d::itemAs<T>(o).selected(); };
    } else {
        c.selected = [](rt::DisplayObject&) { throw rt::TypeError("selected is not a function of the item"); };
    }
    if constexpr (requires { &T::param; }) {
        using A = typename d::ArgOf<decltype(&T::param)>::type;
        c.param = [](rt::DisplayObject& o, const Value& v) { d::itemAs<T>(o).param(d::valueAs<A>(v)); };
    } else {
        c.param = [](rt::DisplayObject&, const Value&) { throw rt::TypeError("param is not a function of the item"); };
    }
    return c;
}
