/*
 * Keeps a container's ordered list of children and the events, change tracking and bounds that
 * follow from changes to it, and brings timeline-authored children in line with a frame.
 * attachSilently and detachSilently do the bookkeeping alone: parent pointer, the count of playing
 * timelines below, the drawn-area record and the change stamps. The public add and remove methods
 * check their arguments, wrap that bookkeeping with ADDED/REMOVED and the stage broadcasts, and
 * hold their own shared_ptr copy so the child survives while it is moved and while listeners run.
 * computeBounds unions the own content with every child's bounds mapped into this object's
 * coordinates.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>

#include "platform/display/ArtBuilder.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

namespace rt {

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children that other owners keep alive must not point back at a container that is going away.
    for (auto& c : children_) c->parent_ = nullptr;
}

// Walks depth first, root before its subtree; children go on the stack in reverse, so index 0
// comes off first and siblings are visited in child order.
void broadcastStageEvent(DisplayObject* root, const String& type) {
    // Collect first: listeners may change the tree while the event goes round.
    std::vector<std::shared_ptr<DisplayObject>> all;
    std::vector<DisplayObject*> stack{root};
    while (!stack.empty()) {
        DisplayObject* o = stack.back();
        stack.pop_back();
        // The shared reference keeps each object alive even if a listener removes it from the tree
        // before its turn.
        all.push_back(o->sharedFromThis());
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(o))
            for (auto it = c->children().rbegin(); it != c->children().rend(); ++it) stack.push_back(it->get());
    }
    for (auto& o : all) {
        // Each object gets a fresh Event, so no state of one dispatch carries into the next.
        Event e(type);
        o->dispatchEvent(e);
    }
}

void DisplayObjectContainer::attachSilently(const std::shared_ptr<DisplayObject>& child, int index) {
    child->parent_ = this;
    // An index out of range goes to the nearest end: -1 becomes 0, and 10 with 3 children becomes
    // 3.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    // The child's count of playing timelines is added to this container and its ancestors.
    if (child->playingBelow_) addPlaying(child->playingBelow_);
    // Nothing of it has been drawn here yet.
    child->seen_ = DisplayObject::Seen{};
    // true: the child arrived, so this container's bounds change too.
    child->lookChanged(true);
}

// A pointer that is not among the children leaves everything unchanged.
void DisplayObjectContainer::detachSilently(DisplayObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            // Where it was drawn is to be drawn again, without it.
            if (child->seen_.shown) contentPartChanged(child->seen_.inParent);
            child->seen_ = DisplayObject::Seen{};
            if (child->playingBelow_) addPlaying(-child->playingBelow_);
            child->parent_ = nullptr;
            children_.erase(it);
            boundsChanged();
            return;
        }
}

// A child already here leaves the list before it is put back, so the top is one lower: with 3
// children, one of them goes to index 2.
DisplayObject* DisplayObjectContainer::addChild(const std::shared_ptr<DisplayObject>& child) {
    if (!child) throw TypeError("Parameter child must be non-null.");
    int index = numChildren();
    if (child->parent_ == this) index -= 1;
    return addChildAt(child, index);
}

DisplayObject* DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child, int index) {
    if (!child) throw TypeError("Parameter child must be non-null.");
    if (child.get() == this) throw ArgumentError("An object cannot be added as a child of itself.");
    // The walk starts at this object, so adding any ancestor, which would make a cycle, is
    // refused.
    for (DisplayObject* p = this; p; p = p->parent_)
        if (p == child.get()) throw ArgumentError("An object cannot be added as a child of one of its children.");
    if (child->parent_ == this) {
        // A move within this container: no events.
        int limit = numChildren() - 1;
        if (index < 0 || index > limit) throw RangeError("The supplied index is out of bounds.");
        // The argument may refer to the very vector element that detachSilently erases; the copy
        // keeps the object and the reference valid.
        auto keep = child;
        detachSilently(child.get());
        attachSilently(keep, index);
        return keep.get();
    }
    if (index < 0 || index > numChildren()) throw RangeError("The supplied index is out of bounds.");
    auto keep = child;
    // The old parent fires REMOVED and REMOVED_FROM_STAGE before this container takes the child.
    if (child->parent_) child->parent_->removeChild(child.get());
    attachSilently(keep, index);
    Event added(Event::ADDED, true);
    keep->dispatchEvent(added);
    // An ADDED listener may already have moved or removed the child, so the stage broadcast is
    // sent only if it is still here.
    if (keep->parent_ == this && stage()) broadcastStageEvent(keep.get(), Event::ADDED_TO_STAGE);
    return keep.get();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
    if (!child) throw TypeError("Parameter child must be non-null.");
    if (child->parent_ != this) throw ArgumentError("The supplied DisplayObject must be a child of the caller.");
    // Keeps the object alive through the detach and hands ownership to the caller.
    auto keep = child->sharedFromThis();
    Event removed(Event::REMOVED, true);
    child->dispatchEvent(removed);
    if (child->parent_ == this && stage()) broadcastStageEvent(child, Event::REMOVED_FROM_STAGE);
    // Listeners of either event may have detached the child already; then detaching again is
    // skipped.
    if (child->parent_ == this) detachSilently(child);
    return keep;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
    return removeChild(children_[static_cast<size_t>(index)].get());
}

// Removes from the top down; each removal fires its own events.
void DisplayObjectContainer::removeChildren() {
    while (!children_.empty()) removeChild(children_.back().get());
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
    return children_[static_cast<size_t>(index)].get();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::childAt(int index) const {
    if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
    return children_[static_cast<size_t>(index)];
}

// The first child in index order with that name; null when none has it.
DisplayObject* DisplayObjectContainer::getChildByName(const String& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c.get();
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    throw ArgumentError("The supplied DisplayObject must be a child of the caller.");
}

// Erase then insert, so index is the final position: [A,B,C] with A to 2 becomes [B,C] and then
// [B,C,A].
void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int from = getChildIndex(child);
    if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
    auto keep = children_[static_cast<size_t>(from)];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, keep);
    // What it covers or what covers it changed within its own area.
    if (from != index) keep->lookChanged(false);
}

void DisplayObjectContainer::swapChildrenAt(int i, int j) {
    if (i < 0 || j < 0 || i >= numChildren() || j >= numChildren())
        throw RangeError("The supplied index is out of bounds.");
    std::swap(children_[static_cast<size_t>(i)], children_[static_cast<size_t>(j)]);
    if (i != j) {
        children_[static_cast<size_t>(i)]->lookChanged(false);
        children_[static_cast<size_t>(j)]->lookChanged(false);
    }
}

// True for the container itself as well as for anything below it.
bool DisplayObjectContainer::contains(const DisplayObject* o) const {
    for (const DisplayObject* p = o; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

Rectangle DisplayObjectContainer::computeBounds() const {
    Rectangle r = contentBounds();
    // An all-zero rectangle stands for no content and is never unioned in.
    bool any = !(r.width == 0 && r.height == 0 && r.x == 0 && r.y == 0);
    for (auto& c : children_) {
        const Rectangle& cb = c->localBounds();
        if (cb.width == 0 && cb.height == 0 && cb.x == 0 && cb.y == 0) continue;
        // A child's own bounds are mapped through its local matrix into this object's coordinates;
        // invisible children count.
        Rectangle t = c->localMatrix().transformRect(cb);
        if (!any) {
            r = t;
            any = true;
        } else {
            double l = std::min(r.x, t.x), tp = std::min(r.y, t.y);
            double rr = std::max(r.right(), t.right()), bb = std::max(r.bottom(), t.bottom());
            // Union: (0,0,10,10) with (5,5,10,10) gives (0,0,15,15).
            r = Rectangle(l, tp, rr - l, bb - tp);
        }
    }
    return r;
}

}  // namespace rt

namespace rt {

// For each definition: inside its frame span and still a child, tweened keys are applied; inside
// it and never placed, it is built; outside it, the instance is removed and the flag cleared, so
// re-entering the span builds it anew. An instance placed but no longer a child is left out until
// its span ends.
void DisplayObjectContainer::syncTimeline(int frame) {
    if (!symbol_) return;
    const auto sym = symbol_;  // keeps the definitions alive while children are built
    const auto& defs = sym->children;
    // placed_ and placedOnce_ stay parallel to the definitions, one entry each.
    if (placed_.size() != defs.size()) {
        placed_.resize(defs.size());
        placedOnce_.resize(defs.size(), 0);
    }
    for (size_t i = 0; i < defs.size(); ++i) {
        const ChildDef& def = defs[i];
        bool inSpan = frame >= def.from && frame <= def.to;
        auto existing = placed_[i].lock();
        bool mine = existing && existing->parent() == this;
        if (inSpan) {
            if (mine) {
                if (def.keys.size() > 1) ArtBuilder::applyKeys(*existing, def, frame);
            } else if (!placedOnce_[i]) {
                // Above every child placed by an earlier definition.
                int index = 0;
                for (size_t j = 0; j < i; ++j) {
                    auto prev = placed_[j].lock();
                    if (prev && prev->parent() == this) index = std::max(index, getChildIndex(prev.get()) + 1);
                }
                auto obj = ArtBuilder::place(def, this, index, frame);
                placed_[i] = obj;
                placedOnce_[i] = 1;
            }
        } else {
            if (mine) removeChild(existing.get());
            placed_[i].reset();
            placedOnce_[i] = 0;
        }
    }
    // A definition marked as a mask masks the instance of the definition right after it; the call
    // is skipped when that mask is already set.
    for (size_t i = 0; i + 1 < defs.size(); ++i) {
        if (!defs[i].isMask) continue;
        auto m = placed_[i].lock();
        auto target = placed_[i + 1].lock();
        if (m && target && target->mask() != m.get()) target->setMask(m);
    }
}

}  // namespace rt
