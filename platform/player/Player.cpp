/*
 * Drives the frame loop and routes pointer input to display objects. The constructor makes this
 * player the current one, follows the chosen device's screen size and points the runtime clock at
 * now_. tick, advance and pump move now_ and nextTickAt_ forward and call runTick. runTick runs
 * the phases in order and calls endPhase after each, so pending frame scripts run between phases.
 * Mouse and touch input picks a target with findTarget, which searches from the topmost child
 * down, and then dispatches a bubbling event followed by endPhase.
 */
#include "platform/player/Player.h"

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/NativeApplication.h"
#include "platform/text/TextField.h"

namespace rt {

void fireTimers(double nowMs);

namespace {
// Each Player saves the pointer it replaces in previous_ and restores it when destroyed, so
// players must be destroyed in the reverse order of creation.
Player* g_current = nullptr;

// A hit with a null target means something was hit that cannot be a target, so the caller up the
// tree takes it if it is enabled.
struct Hit {
    bool hit = false;
    DisplayObject* target = nullptr;
};

// Topmost first, in local coordinates. A hit on content that cannot be a target (a shape, a
// disabled object) goes to the nearest enabled container above it.
Hit findTarget(DisplayObject* o, const Point& stagePt) {
    // A masked object is hit only where its mask's shape lies under the point.
    if (!o->visible() || o->isMask()) return {};
    if (DisplayObject* m = o->mask()) {
        if (!m->hitTestPoint(stagePt.x, stagePt.y, true)) return {};
    }
    Point local = o->globalToLocal(stagePt);
    auto* io = o->isInteractive() ? static_cast<InteractiveObject*>(o) : nullptr;
    bool enabled = io && io->mouseEnabled();
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(o)) {
        const auto& ch = c->children();
        // Children are tried from last to first, topmost first, and the first child that is hit
        // decides the result.
        for (int i = static_cast<int>(ch.size()) - 1; i >= 0; --i) {
            Hit h = findTarget(ch[static_cast<size_t>(i)].get(), stagePt);
            if (!h.hit) continue;
            // With mouseChildren off, the container takes every hit among its children, or passes
            // null when it is itself disabled.
            if (!c->mouseChildren()) return {true, enabled ? o : nullptr};
            if (h.target) return h;
            // A child hit without a target, such as a shape, makes this container the target when
            // it is enabled.
            return {true, enabled ? o : nullptr};
        }
        // The container's own content is tested only when no child was hit.
        if (o->hitContent(local.x, local.y)) return {true, enabled ? o : nullptr};
        return {};
    }
    if (o->hitContent(local.x, local.y)) {
        if (io && !enabled) return {};  // a disabled field lets the pointer through
        return {true, enabled ? o : nullptr};
    }
    return {};
}
}  // namespace

Player::Player() {
    previous_ = g_current;
    g_current = this;
    stage_ = make<Stage>();
    // The art's text fields are the runtime's own.
    TextField::useForArt();
    // The stage takes the screen size of a device a host picks later.
    DeviceProfile::setFollower([](const DeviceProfile& p) {
        if (Player* player = Player::current()) player->stage().setScreenSize(p.screenWidth, p.screenHeight);
    });
    if (DeviceProfile::chosen())
        stage_->setScreenSize(DeviceProfile::current().screenWidth, DeviceProfile::current().screenHeight);
    Runtime::setClock([this] { return now_; });
    auto& app = NativeApplication::nativeApplication();
    // An exit handler the host installed is kept; otherwise exit requests reach whichever player
    // is current.
    if (!app.hasExitHandler())
        app.setExitHandler([](int code) {
            if (Player* p = Player::current()) p->requestExit(code);
        });
    nextTickAt_ = 0;
}

Player::~Player() {
    g_current = previous_;
    if (!previous_) Runtime::setClock(nullptr);
}

Player* Player::current() {
    return g_current;
}

void Player::useArt(ArtDocument art) {
    stage_->setAuthoredSize(art.width, art.height);
    stage_->setFrameRate(art.frameRate);
    documentSymbol_ = art.documentSymbol;
    ArtBuilder::setLibrary(std::move(art.library));
}

std::shared_ptr<DisplayObject> Player::startDocument() {
    auto doc = ArtBuilder::instantiate(documentSymbol_, stage_.get(), stage_->numChildren(), u"root1");
    // Runs the frame scripts that the new document's clips queued while they were built.
    endPhase();
    return doc;
}

void Player::endPhase() {
    MovieClip::runPendingScripts();
}

void Player::runTick() {
    ++frames_;
    Runtime::runTickHooks(now_);
    fireTimers(now_);
    endPhase();
    if (virtualClock_) {
        // Virtual time does not pass while files are read: a run's outcome must not depend on
        // the machine's speed. A read that hangs is given up on after a while.
        Runtime::waitForWork(10000);
    }
    Runtime::queue().drain();
    endPhase();
    MovieClip::advanceTimelines(*stage_);
    endPhase();
    DisplayObject::broadcastEnterFrame();
    endPhase();
    // takeChanged also clears the flag, so takeRenderRequest reports false after a tick that
    // rendered.
    if (renderCallback_ && DisplayObject::takeChanged()) renderCallback_();
}

void Player::requestExit(int code) {
    // Only the first exit code is kept, and it stops every loop that runs ticks.
    if (!exitCode_) exitCode_ = code;
}

void Player::tick(int n) {
    virtualClock_ = true;
    for (int i = 0; i < n && !exitCode_; ++i) {
        // Example: at 25 fps the interval is 40 ms, so tick(3) from now_ 0 runs ticks at 40, 80
        // and 120, leaving nextTickAt_ at 160.
        now_ += frameIntervalMs();
        nextTickAt_ = now_ + frameIntervalMs();
        runTick();
    }
}

void Player::advance(double ms) {
    virtualClock_ = true;
    double end = now_ + ms;
    // A stale next tick, at or before now_ as after construction, is moved one interval ahead, so
    // no tick runs at the current time.
    if (nextTickAt_ <= now_) nextTickAt_ = now_ + frameIntervalMs();
    // The 1e-9 slack keeps rounding from skipping a tick that falls exactly on end. Example:
    // interval 40, now_ 0, advance(100) runs ticks at 40 and 80, then sets now_ to 100 with the
    // next tick due at 120.
    while (nextTickAt_ <= end + 1e-9 && !exitCode_) {
        now_ = nextTickAt_;
        nextTickAt_ += frameIntervalMs();
        runTick();
    }
    now_ = end;
}

void Player::pump(double realNowMs) {
    virtualClock_ = false;
    if (!realClockStarted_) {
        realClockStarted_ = true;
        // The first pump maps real time onto the current virtual time, so now_ carries on without
        // a jump when a virtual run switches to the real clock.
        realOffset_ = realNowMs - now_;
        nextTickAt_ = now_ + frameIntervalMs();
    }
    double target = realNowMs - realOffset_;
    int ran = 0;
    // At most four ticks run in one pump.
    while (nextTickAt_ <= target && ran < 4 && !exitCode_) {
        now_ = nextTickAt_;
        nextTickAt_ += frameIntervalMs();
        runTick();
        ++ran;
    }
    if (nextTickAt_ <= target) {
        // Fell behind (a stall): skip ahead instead of running a burst of ticks.
        nextTickAt_ = target + frameIntervalMs();
    }
    // After the loop and the skip, nextTickAt_ is always past target, so now_ becomes target, and
    // the max keeps it from moving backwards.
    now_ = std::max(now_, std::min(target, nextTickAt_));
}

DisplayObject* Player::hitTarget(double x, double y) {
    Hit h = findTarget(stage_.get(), Point(x, y));
    // When nothing enabled lies under the point, the stage is the target.
    return h.target ? h.target : stage_.get();
}

void Player::dispatchMouse(const String& type, DisplayObject* target, double x, double y, int delta) {
    Point local = target->globalToLocal(Point(x, y));
    MouseEvent e(type, true, false, local.x, local.y, x, y, delta);
    // The shared reference keeps the target alive even if a listener removes it from the display
    // list and drops it.
    auto keep = target->sharedFromThis();
    target->dispatchEvent(e);
    endPhase();
}

void Player::mouseMove(double x, double y) {
    stage_->setPointer(x, y);
    dispatchMouse(MouseEvent::MOUSE_MOVE, hitTarget(x, y), x, y);
}

void Player::mouseDown(double x, double y) {
    stage_->setPointer(x, y);
    DisplayObject* t = hitTarget(x, y);
    // The press is held weakly, so pressing an object does not keep it alive until the release.
    pressed_ = t->sharedFromThis();
    dispatchMouse(MouseEvent::MOUSE_DOWN, t, x, y);
}

void Player::mouseUp(double x, double y) {
    stage_->setPointer(x, y);
    DisplayObject* t = hitTarget(x, y);
    auto keep = t->sharedFromThis();
    dispatchMouse(MouseEvent::MOUSE_UP, t, x, y);
    auto pressed = pressed_.lock();
    pressed_.reset();
    // A click needs press and release on the same object, still shown.
    if (pressed && pressed.get() == t && t->stage() && hitTarget(x, y) == t) dispatchMouse(MouseEvent::CLICK, t, x, y);
}

void Player::mouseWheel(double x, double y, int delta) {
    stage_->setPointer(x, y);
    dispatchMouse(MouseEvent::MOUSE_WHEEL, hitTarget(x, y), x, y, delta);
}

void Player::tap(double x, double y) {
    // The move comes first, so the target receives MOUSE_MOVE before the press, as with a real
    // pointer.
    mouseMove(x, y);
    mouseDown(x, y);
    mouseUp(x, y);
}

void Player::dispatchTouch(const String& type, int id, bool primary, double x, double y) {
    // In any other mode no TouchEvent is made, but the callers still send the primary touch's
    // mouse events.
    if (Multitouch::inputMode() != MultitouchInputMode::TOUCH_POINT) return;
    DisplayObject* t = hitTarget(x, y);
    Point local = t->globalToLocal(Point(x, y));
    TouchEvent e(type, true, false, id, primary, local.x, local.y, x, y);
    auto keep = t->sharedFromThis();
    t->dispatchEvent(e);
    endPhase();
}

void Player::touchBegin(int id, double x, double y) {
    // A touch becomes primary only when no primary touch is down, and its id is kept until that
    // touch ends.
    bool primary = primaryTouch_ < 0;
    if (primary) primaryTouch_ = id;
    dispatchTouch(TouchEvent::TOUCH_BEGIN, id, primary, x, y);
    if (primary) {
        mouseMove(x, y);
        mouseDown(x, y);
    }
}

void Player::touchMove(int id, double x, double y) {
    bool primary = id == primaryTouch_;
    dispatchTouch(TouchEvent::TOUCH_MOVE, id, primary, x, y);
    if (primary) mouseMove(x, y);
}

void Player::touchEnd(int id, double x, double y) {
    bool primary = id == primaryTouch_;
    dispatchTouch(TouchEvent::TOUCH_END, id, primary, x, y);
    if (primary) {
        primaryTouch_ = -1;
        mouseUp(x, y);
    }
}

}  // namespace rt
