#include "MenuCreate.h"

#include <cmath>

#include "platform/core/Trace.h"
#include "platform/display/Stage.h"

MenuCreate::MenuCreate() : rt::MovieClip() {
    reset();
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &MenuCreate::unLoad);
}

void MenuCreate::reset() {
    // A small invisible disc keeps the list pressable and measurable even with no items.
    graphics().clear();
    graphics().beginFill(0x000000, 0);
    graphics().drawCircle(0, 0, 10);
    graphics().endFill();

    menuItemsObjects.clear();
    menuY.clear();
    menuX.clear();
    indexs.clear();
    removeChildren();

    addEventListener(rt::MouseEvent::MOUSE_UP, this, &MenuCreate::buttonSelected);
    addEventListener(rt::MouseEvent::MOUSE_DOWN, this, &MenuCreate::startSelection);
    // Off the stage there is nothing to listen on: the list then taps even after a drag.
    try {
        rt::checked(stage(), "stage")
            ->addEventListener(rt::MouseEvent::MOUSE_MOVE, this, &MenuCreate::premevtSelectiom2);
    } catch (const rt::Error&) {
    }
    removeEventListener(rt::Event::ENTER_FRAME, this, &MenuCreate::anim);
    addEventListener(rt::Event::ENTER_FRAME, this, &MenuCreate::anim);
}

void MenuCreate::unLoad(rt::Event&) {
    removeEventListener(rt::MouseEvent::MOUSE_UP, this, &MenuCreate::buttonSelected);
    removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &MenuCreate::startSelection);
    if (rt::Stage* s = stage())
        s->removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &MenuCreate::premevtSelectiom2);
    removeEventListener(rt::Event::ENTER_FRAME, this, &MenuCreate::anim);
}

void MenuCreate::param(const Value& parameter, uint32_t ItemID) {
    try {
        if (ItemID >= menuItemsObjects.size()) throw rt::RangeError("no item at that index");
        auto& item = *rt::checked(menuItemsObjects[ItemID], "item");
        rt::checked(itemCalls_.param, "param")(item, parameter);
    } catch (...) {
        rt::trace(u"specified item is not existed");
    }
}

void MenuCreate::setUp(const Array& menuItems, Callback afterCalls, const ItemClass& itemsClass,
                       double firstPositionMulty, double lastActiveMenu, double deltaX, double deltaY,
                       int32_t DirectionX, int32_t DirectionY, double zeroPositionX, double zeroPositionY,
                       double AnimSpeed) {
    reset();
    onClick = std::move(afterCalls);
    itemCalls_ = itemsClass;
    if (DirectionX != -10) directionX = DirectionX;
    if (DirectionY != -10) directionY = DirectionY;
    if (zeroPositionX != kInfinity) X0 = zeroPositionX;
    if (zeroPositionY != kInfinity) Y0 = zeroPositionY;
    if (AnimSpeed > 0) animSpeed = AnimSpeed;
    if (deltaX != kInfinity) dx = deltaX;
    if (deltaY != kInfinity) dy = deltaY;

    double runningY = Y0;
    for (size_t i = 0; i < menuItems.size(); ++i) {
        auto item = rt::checked(itemsClass.construct, "itemsClass")();
        rt::checked(item, "item")->setMouseChildren(false);
        addChildAt(item, 0);
        itemsClass.setUp(*item, menuItems[i]);
        menuItemsObjects.push_back(item);

        // Neighbours are spaced centre to centre horizontally and top to top vertically, by
        // their sizes after their own set-up.
        double targetX = X0;
        if (i > 0) {
            const auto& previous = menuItemsObjects[i - 1];
            targetX = menuX[i - 1] + directionX * (item->width() / 2 + previous->width() / 2 + dx);
        }
        menuX.push_back(targetX);
        item->setX(targetX * firstPositionMulty);

        double targetY = i == 0 ? Y0 : runningY;
        menuY.push_back(targetY);
        item->setY(targetY * firstPositionMulty);
        runningY = targetY + (item->height() + dy) * directionY;

        if (static_cast<double>(i) < lastActiveMenu) {
            item->setButtonMode(true);
        } else {
            item->setMouseEnabled(false);
            item->setAlpha(0.7);
        }
        indexs.push_back(static_cast<int32_t>(i));
    }
}

void MenuCreate::buttonSelected(rt::MouseEvent& e) {
    if (!selectAcssepted) return;
    for (size_t k = 0; k < menuItemsObjects.size(); ++k) {
        if (static_cast<rt::EventDispatcher*>(menuItemsObjects[k].get()) == e.target()) {
            rt::checked(onClick, "onClick")(static_cast<int32_t>(k));
            break;
        }
    }
    selectAcssepted = false;
}

void MenuCreate::premevtSelectiom(rt::Event&) {
    rt::trace(u"cilick prevented");
    selectAcssepted = false;
}

void MenuCreate::premevtSelectiom2(rt::Event&) {
    if (!selectAcssepted) return;
    rt::Stage* s = rt::checked(stage(), "stage");
    if (std::abs(mousePoseX - s->stageMouseX()) > 30 || std::abs(mousePoseY - s->stageMouseY()) > 30) {
        rt::trace(u"dont let click");
        selectAcssepted = false;
    }
}

void MenuCreate::startSelection(rt::Event&) {
    rt::Stage* s = rt::checked(stage(), "stage");
    mousePoseX = s->stageMouseX();
    mousePoseY = s->stageMouseY();
    selectAcssepted = true;
}

namespace {
// Closer than a twentieth of a unit an item shows where it belongs: it lands there. Left to the
// easing alone it would creep on by ever smaller fractions for hundreds of frames, and every
// item of a long list would change, and be looked at and redrawn, each of them.
constexpr double kLanded = 0.05;

double easeTowards(double at, double target, double speed) {
    const double next = at + (target - at) / speed;
    return std::abs(target - next) < kLanded ? target : next;
}
}  // namespace

void MenuCreate::anim(rt::Event&) {
    // Once every item has landed, a frame in which nothing below the list changed would move
    // none of them: a long list then costs nothing per frame.
    if (landedAt_ != 0 && landedAt_ == treeChangedAt()) return;
    bool landed = true;
    for (size_t i = 0; i < menuItemsObjects.size(); ++i) {
        auto& item = *menuItemsObjects[i];
        item.setX(easeTowards(item.x(), menuX[i], animSpeed));
        item.setY(easeTowards(item.y(), menuY[i], animSpeed));
        landed = landed && item.x() == menuX[i] && item.y() == menuY[i];
    }
    landedAt_ = landed ? treeChangedAt() : 0;
}

void MenuCreate::selected(uint32_t id) {
    rt::trace(u"select this item");
    try {
        if (id >= menuItemsObjects.size()) throw rt::RangeError("no item at that index");
        auto& item = *rt::checked(menuItemsObjects[id], "item");
        rt::checked(itemCalls_.selected, "selected")(item);
    } catch (...) {
        rt::trace(u"item has not selected Function");
    }
}
