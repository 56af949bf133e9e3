/*
 * Keeps, per event type, a list of shared registrations and delivers events to them synchronously.
 * addListener and removeListener edit a type's list and report, through onListenersChanged, when
 * the first registration arrives and when the last one goes. dropDead prunes registrations whose
 * tracked owner token has expired. dispatchEvent copies an event that was already dispatched,
 * fixes the propagation path before any listener runs, and calls deliver on each dispatcher on
 * that path that is still alive; deliver then runs a snapshot of that dispatcher's registrations.
 * A file-wide depth counter lets a hook run only after the outermost dispatch ends, including when
 * dispatches nest inside listeners.
 */
#include "platform/events/EventDispatcher.h"

#include <algorithm>

#include "platform/core/Trace.h"

namespace rt {

// A bubbling, non-cancelable event of type x renders as [Event type="x" bubbles=true
// cancelable=false].
String Event::toString() const {
    return u"[Event type=\"" + type_ + u"\" bubbles=" + (bubbles_ ? u"true" : u"false") + u" cancelable=" +
           (cancelable_ ? u"true" : u"false") + u"]";
}

String IOErrorEvent::toString() const {
    return u"[IOErrorEvent type=\"" + type() + u"\" bubbles=" + (bubbles() ? u"true" : u"false") + u" cancelable=" +
           (cancelable() ? u"true" : u"false") + u" text=\"" + text_ + u"\"]";
}

namespace {
// Shared by every dispatcher: the hook and the nesting depth count dispatches across all objects,
// not per object.
void (*g_afterOutermost)() = nullptr;
int g_depth = 0;
}  // namespace

void EventDispatcher::setAfterOutermostDispatch(void (*hook)()) {
    g_afterOutermost = hook;
}
int EventDispatcher::dispatchDepth() {
    return g_depth;
}

EventDispatcher::~EventDispatcher() = default;

// Linear search over the types; the returned pointer stays valid only until lists_ is next
// changed, because push_back may move the lists.
EventDispatcher::TypeList* EventDispatcher::find(const String& type) {
    for (auto& l : lists_)
        if (l.type == type) return &l;
    return nullptr;
}

const EventDispatcher::TypeList* EventDispatcher::find(const String& type) const {
    for (auto& l : lists_)
        if (l.type == type) return &l;
    return nullptr;
}

// Each pruned registration is also marked removed, so a snapshot in deliver that still holds it
// skips it.
void EventDispatcher::dropDead(TypeList& list) {
    std::erase_if(list.regs, [](const std::shared_ptr<Registration>& r) {
        if (r->tracked && r->token.expired()) {
            r->removed = true;
            return true;
        }
        return false;
    });
}

void EventDispatcher::addListener(const String& type, ListenerKey key, std::weak_ptr<void> token, Handler h) {
    TypeList* list = find(type);
    if (!list) {
        lists_.push_back(TypeList{type, {}});
        list = &lists_.back();
    }
    // Registrations whose owner is gone are dropped first: a new owner may live at the same
    // address, and its listener must not be mistaken for the dead one.
    dropDead(*list);
    for (auto& r : list->regs)
        if (!r->removed && r->key == key) return;
    auto reg = std::make_shared<Registration>();
    reg->key = std::move(key);
    // An empty weak_ptr reads as expired, so a listener added without an owner token is untracked
    // and dropDead never drops it.
    reg->tracked = !token.expired();
    reg->token = std::move(token);
    reg->handler = std::move(h);
    // Computed before the push, so the notification fires only when a type goes from zero live
    // registrations to one.
    bool wasEmpty = std::none_of(list->regs.begin(), list->regs.end(), [](auto& r) { return !r->removed; });
    list->regs.push_back(std::move(reg));
    if (wasEmpty) onListenersChanged(type, true);
}

void EventDispatcher::removeListener(const String& type, const ListenerKey& key) {
    TypeList* list = find(type);
    if (!list) return;
    for (auto it = list->regs.begin(); it != list->regs.end(); ++it) {
        // Expired registrations are skipped here and cleared by dropDead below, so a dead owner's
        // key never matches a living owner at the same address.
        if ((*it)->tracked && (*it)->token.expired()) continue;
        if (!(*it)->removed && (*it)->key == key) {
            (*it)->removed = true;
            list->regs.erase(it);
            // A dead owner's registration left behind must not count as a listener: the
            // display list would keep broadcasting frames to this object.
            dropDead(*list);
            // Only a list left with no registrations at all reports that the type has lost its
            // listeners.
            if (list->regs.empty()) onListenersChanged(type, false);
            return;
        }
    }
}

void EventDispatcher::removeAllListeners() {
    // The lists are moved out before the notifications run, so a handler of onListenersChanged
    // that adds listeners writes into a fresh lists_.
    std::vector<TypeList> lists = std::move(lists_);
    lists_.clear();
    for (auto& list : lists) {
        // Setting removed also stops these registrations inside any snapshot that an ongoing
        // deliver still holds.
        for (auto& r : list.regs) r->removed = true;
        if (!list.regs.empty()) onListenersChanged(list.type, false);
    }
}

bool EventDispatcher::hasListener(const String& type, const ListenerKey& key) const {
    const TypeList* list = find(type);
    if (!list) return false;
    for (auto& r : list->regs)
        if (!r->removed && r->key == key && !(r->tracked && r->token.expired())) return true;
    return false;
}

bool EventDispatcher::hasEventListener(const String& type) const {
    return listenerCount(type) > 0;
}

// Counts only registrations that are not removed and whose owner still lives, so the count drops
// as soon as an owner dies, before dropDead runs.
size_t EventDispatcher::listenerCount(const String& type) const {
    const TypeList* list = find(type);
    if (!list) return 0;
    size_t n = 0;
    for (auto& r : list->regs)
        if (!r->removed && (!r->tracked || !r->token.expired())) ++n;
    return n;
}

// The default path is this dispatcher alone; overrides supply the longer bubbling path.
void EventDispatcher::propagationPath(std::vector<EventDispatcher*>& out) {
    out.push_back(this);
}

void EventDispatcher::deliver(Event& e, EventDispatcher* target) {
    TypeList* list = find(e.type());
    if (!list || list->regs.empty()) return;
    // Snapshot: listeners added now miss this event; removed ones are skipped by their flag.
    std::vector<std::shared_ptr<Registration>> snapshot = list->regs;
    // target is the dispatcher that dispatchEvent was called on; currentTarget is the one whose
    // listeners are running now.
    e.target_ = target;
    e.currentTarget_ = this;
    for (auto& reg : snapshot) {
        if (reg->removed) continue;
        if (reg->tracked && reg->token.expired()) continue;
        // Error and standard exceptions are traced and swallowed; any other thrown type propagates
        // out of deliver.
        try {
            reg->handler(e);
        } catch (const Error& err) {
            trace("Error in a listener of \"" + toUtf8(e.type()) + "\": " + err.toString());
        } catch (const std::exception& err) {
            trace("Error in a listener of \"" + toUtf8(e.type()) + "\": " + err.what());
        }
    }
}

bool EventDispatcher::dispatchEvent(Event& original) {
    std::unique_ptr<Event> copy;
    Event* e = &original;
    // A re-dispatched event becomes a fresh copy with its prevented and stopped flags and both
    // targets cleared, so state from the earlier dispatch does not carry over.
    if (original.dispatched_) {
        copy = original.clone();
        copy->prevented_ = false;
        copy->stopped_ = false;
        copy->target_ = nullptr;
        copy->currentTarget_ = nullptr;
        e = copy.get();
    }
    e->dispatched_ = true;
    // The path is taken before delivery, so a listener that moves objects does not change
    // who hears this event.
    std::vector<EventDispatcher*> path;
    if (e->bubbles())
        propagationPath(path);
    else
        path.push_back(this);
    // Life tokens are taken beforehand, so a dispatcher on the path that an earlier listener
    // destroyed is skipped rather than called.
    std::vector<std::weak_ptr<void>> alive;
    alive.reserve(path.size());
    for (auto* d : path) alive.push_back(d->lifeToken());
    // Dispatches started inside listeners raise the depth further; the hook runs only when the
    // count returns to zero.
    ++g_depth;
    for (size_t i = 0; i < path.size(); ++i) {
        if (alive[i].expired()) continue;
        path[i]->deliver(*e, this);
        // After a stop request, the remaining listeners of the current dispatcher still run;
        // propagation ends before the next dispatcher.
        if (e->stopped_) break;
    }
    --g_depth;
    if (g_depth == 0 && g_afterOutermost) g_afterOutermost();
    e->currentTarget_ = nullptr;
    // From a copy, only the prevented flag flows back to the caller's event; its stopped flag and
    // targets stay as the earlier dispatch left them.
    if (e != &original) {
        original.prevented_ = e->prevented_;
    }
    // Returns true unless the event reads as default-prevented after every listener has run.
    return !e->isDefaultPrevented();
}

}  // namespace rt
