#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Trace.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/MouseEvent.h"

namespace {

// Shared listener owner. on counts each call and, when log is set, appends tag so that tests can
// check the order of calls. onMouse adds the wheel delta instead, so a wheel event with delta 3
// raises calls by 3.
struct Counter : rt::Trackable {
    int calls = 0;
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void on(rt::Event&) {
        ++calls;
        if (log) log->push_back(tag);
    }
    void onMouse(rt::MouseEvent& e) { calls += e.delta; }
};

// Free-function listener. Its global count is reset by the test that uses it, so the result does
// not depend on the order in which tests run.
int g_freeCalls = 0;
void freeListener(rt::Event&) {
    ++g_freeCalls;
}

const rt::String kType = u"ping";

}  // namespace

// Registering c twice and freeListener twice must give one entry each, and a removal under "other"
// leaves kType alone, so the first dispatch counts 1 and 1. After c is removed twice, the second
// removal being a no-op, only freeListener is heard: c stays at 1 and g_freeCalls reaches 2.
TEST(EventDispatcher, AddingTwiceRegistersOnceAndRemovingAbsentDoesNothing) {
    g_freeCalls = 0;
    rt::EventDispatcher d;
    Counter c;
    d.addEventListener(kType, &c, &Counter::on);
    d.addEventListener(kType, &c, &Counter::on);
    d.addEventListener(kType, &freeListener);
    d.addEventListener(kType, &freeListener);
    d.removeEventListener(u"other", &c, &Counter::on);
    d.dispatchEvent(rt::Event(kType));
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(g_freeCalls, 1);
    d.removeEventListener(kType, &c, &Counter::on);
    d.removeEventListener(kType, &c, &Counter::on);
    d.dispatchEvent(rt::Event(kType));
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(g_freeCalls, 2);
}

TEST(EventDispatcher, DestroyedOwnerIsNeverCalled) {
    rt::EventDispatcher d;
    auto c = std::make_unique<Counter>();
    d.addEventListener(kType, c.get(), &Counter::on);
    // Destroying the owner alone, with no removeEventListener call, already brings the count for
    // kType to 0.
    c.reset();
    EXPECT_EQ(d.listenerCount(kType), 0u);
    d.dispatchEvent(rt::Event(kType));  // would touch freed memory under the sanitizer if called
}

TEST(EventDispatcher, ChangesDuringDispatchFollowTheWrittenRule) {
    rt::EventDispatcher d;
    std::vector<std::string> log;
    Counter late, victim;
    late.log = &log, late.tag = "late";
    victim.log = &log, victim.tag = "victim";
    // The first listener adds `late` and removes `victim`: late misses this event, victim
    // does not hear it either.
    struct Mutator : rt::Trackable {
        rt::EventDispatcher* d;
        Counter *late, *victim;
        std::vector<std::string>* log;
        void on(rt::Event&) {
            log->push_back("mutator");
            d->addEventListener(kType, late, &Counter::on);
            d->removeEventListener(kType, victim, &Counter::on);
        }
    } m;
    m.d = &d, m.late = &late, m.victim = &victim, m.log = &log;
    d.addEventListener(kType, &m, &Mutator::on);
    d.addEventListener(kType, &victim, &Counter::on);
    // On the second dispatch late is registered after the mutator and victim is gone. The
    // mutator's repeated add is a duplicate and its repeated remove finds nothing, so the log
    // reads mutator, late.
    d.dispatchEvent(rt::Event(kType));
    EXPECT_EQ(log, std::vector<std::string>{"mutator"});
    log.clear();
    d.dispatchEvent(rt::Event(kType));
    EXPECT_EQ(log, (std::vector<std::string>{"mutator", "late"}));
}

// The thrower runs first. Its exception must not keep c from being called, and it leaves exactly
// one trace that names the event type in quotes.
TEST(EventDispatcher, ThrowingListenerEndsOnlyItself) {
    rt::TraceCapture cap;
    rt::EventDispatcher d;
    struct Thrower : rt::Trackable {
        void on(rt::Event&) { throw rt::TypeError("null"); }
    } t;
    Counter c;
    d.addEventListener(kType, &t, &Thrower::on);
    d.addEventListener(kType, &c, &Counter::on);
    d.dispatchEvent(rt::Event(kType));
    EXPECT_EQ(c.calls, 1);
    ASSERT_EQ(cap.traces().size(), 1u);
    EXPECT_NE(cap.traces()[0].find("\"ping\""), std::string::npos);
}

TEST(EventDispatcher, RedispatchSendsAFreshCopyAndTypedListenersCheckTheType) {
    rt::EventDispatcher a, b;
    std::vector<rt::EventDispatcher*> targets;
    struct Rec : rt::Trackable {
        std::vector<rt::EventDispatcher*>* t;
        void on(rt::Event& e) { t->push_back(e.target()); }
    } r;
    r.t = &targets;
    a.addEventListener(kType, &r, &Rec::on);
    b.addEventListener(kType, &r, &Rec::on);
    rt::Event e(kType, true);
    // The same event goes through a and then b, and each delivery reports its own dispatcher as
    // target, giving {&a, &b}.
    a.dispatchEvent(e);
    b.dispatchEvent(e);
    EXPECT_EQ(targets, (std::vector<rt::EventDispatcher*>{&a, &b}));
    EXPECT_EQ(e.target(), &a);  // the original keeps its first delivery

    Counter c;
    rt::TraceCapture cap;
    // The MouseEvent carries delta 3, so calls becomes 3. The plain Event of the same type is
    // turned away with one trace, and calls stays 3.
    a.addEventListener(rt::MouseEvent::MOUSE_WHEEL, &c, &Counter::onMouse);
    a.dispatchEvent(rt::MouseEvent(rt::MouseEvent::MOUSE_WHEEL, true, false, 0, 0, 0, 0, 3));
    a.dispatchEvent(rt::Event(rt::MouseEvent::MOUSE_WHEEL));  // wrong type: refused, not crashed
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(cap.traces().size(), 1u);
}

TEST(EventDispatcher, PreventDefaultOnlyForCancelable) {
    rt::EventDispatcher d;
    struct P : rt::Trackable {
        void on(rt::Event& e) { e.preventDefault(); }
    } p;
    d.addEventListener(kType, &p, &P::on);
    // dispatchEvent returns false only when the event is cancelable (the third constructor
    // argument) and a listener called preventDefault. The same call on a non-cancelable event
    // leaves the result true.
    EXPECT_FALSE(d.dispatchEvent(rt::Event(kType, false, true)));
    EXPECT_TRUE(d.dispatchEvent(rt::Event(kType, false, false)));
}

TEST(EventDispatcher, ANewOwnerAtADeadOwnersAddressIsHeard) {
    rt::EventDispatcher d;
    // Placement new puts a second Counter at the first one's address. Its registration, with the
    // same member function, must count as a new owner rather than a duplicate of the dead entry,
    // so second hears the event once.
    alignas(Counter) unsigned char storage[sizeof(Counter)];
    auto* first = new (storage) Counter();
    d.addEventListener(kType, first, &Counter::on);
    first->~Counter();
    auto* second = new (storage) Counter();  // same address, same member function
    d.addEventListener(kType, second, &Counter::on);
    d.dispatchEvent(rt::Event(kType));
    EXPECT_EQ(second->calls, 1);
    second->~Counter();
}

TEST(EventDispatcher, ReportsTheLastLiveListenerGoingWhileADeadOwnersRegistrationRemains) {
    // The display list keeps an object in the frame broadcast while it reports listeners of
    // that type; a registration whose owner died must not keep it there.
    struct Watched : rt::EventDispatcher {
        std::vector<bool> reports;
        void onListenersChanged(const rt::String& type, bool hasAny) override {
            if (type == kType) reports.push_back(hasAny);
        }
    } d;
    auto dead = std::make_unique<Counter>();
    Counter live;
    d.addEventListener(kType, dead.get(), &Counter::on);
    d.addEventListener(kType, &live, &Counter::on);
    dead.reset();
    d.removeEventListener(kType, &live, &Counter::on);
    // The reports are true when the first listener arrives and false when the last live one is
    // removed. The dead owner's entry does not hold the type open, and neither its death nor the
    // second add produces a report.
    EXPECT_EQ(d.reports, (std::vector<bool>{true, false}));
    EXPECT_FALSE(d.hasEventListener(kType));
    // And the type comes back when a listener is added again.
    d.addEventListener(kType, &live, &Counter::on);
    EXPECT_EQ(d.reports, (std::vector<bool>{true, false, true}));
}
