/*
 * Stage display state, the show-all mapping, and the changed-area search that tells the window
 * which stage areas to redraw. takeChangedAreas compares change stamps against the counter saved
 * at the previous call. lookAt walks only into subtrees whose treeChangedAt_ is newer, adds old
 * and new bounds cut to mask areas, and records each object's seen_ state for the next call. Clip
 * carries the intersection of all masks above an object.
 */
#include "platform/display/Stage.h"

#include <algorithm>

namespace rt {

Stage::Stage() {
    setName(u"");
}

void Stage::setDisplayState(const String& s) {
    displayState_ = s;
    // Dispatched on every set, even when the value is unchanged.
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

double Stage::showAllScale() const {
    // A zero or negative authored size gives scale 1 and avoids dividing by zero.
    if (stageWidth_ <= 0 || stageHeight_ <= 0) return 1;
    // The smaller ratio keeps the whole stage on screen: a 2048x768 screen with a 1024x768 stage
    // gives min(2, 1) = 1.
    return std::min(screenWidth_ / stageWidth_, screenHeight_ / stageHeight_);
}

Point Stage::showAllOffset() const {
    double s = showAllScale();
    // Centres the scaled stage: with the same sizes, the offset is (512, 0).
    return Point((screenWidth_ - stageWidth_ * s) / 2, (screenHeight_ - stageHeight_ * s) / 2);
}

}  // namespace rt

namespace rt {

namespace {
Rectangle intersect(const Rectangle& a, const Rectangle& b) {
    double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
    // Returns an empty Rectangle when the two do not overlap or only touch at an edge.
    if (r <= l || bt <= t) return Rectangle();
    return Rectangle(l, t, r - l, bt - t);
}
}  // namespace

struct Stage::Look {
    uint64_t since = 0;
    bool first = false;
    std::vector<Rectangle>* areas = nullptr;
    void add(Rectangle r, const Clip& clip) {
        if (clip.on) r = intersect(r, clip.area);
        if (!r.isEmpty()) areas->push_back(r);
    }
};

// Walks from o up to the stage, excluding the stage, intersecting each mask's bounds in stage
// coordinates; on = false means no mask applies. Off the stage, the walk stops at the root.
Stage::Clip Stage::clipOf(const DisplayObject& o) const {
    Clip c;
    for (const DisplayObject* p = &o; p && p != this; p = p->parent_)
        if (const DisplayObject* m = p->mask()) {
            Rectangle mb = m->getBounds(this);
            c.area = c.on ? intersect(c.area, mb) : mb;
            c.on = true;
        }
    return c;
}

Stage::ChangedAreas Stage::takeChangedAreas() {
    ChangedAreas result;
    Look look;
    look.first = !looked_;
    look.areas = &result.areas;
    // A mask's area moves when something above the mask moves, with no change of the mask's own:
    // what its object shows changed all the same.
    if (!look.first)
        for (const Masked& m : maskedObjects()) {
            DisplayObject& o = *m.object;
            if (o.stage() != this) continue;
            Clip now = clipOf(o);
            if (now.on != o.seen_.clipped || (now.on && !(now.area == o.seen_.clip))) o.stamp(newChange(), true);
        }
    // since must be read before lookedAt_ moves on. The mask stamps above are taken first, so they
    // are newer than this call's since and not newer than the next call's.
    look.since = lookedAt_;
    lookedAt_ = changeCounter();
    if (look.first || treeChangedAt_ > look.since) lookAt(*this, Matrix(), look.first, true, Clip(), look);
    looked_ = true;
    // The walk still runs on the first look so that every object records seen_; the areas it
    // gathered are then dropped.
    if (look.first) {
        result.everything = true;
        result.areas.clear();
    }
    return result;
}

// covered means an ancestor's whole old and new area is already added, so descendants add nothing.
// shownAbove means every ancestor is visible and none is used as a mask.
void Stage::lookAt(DisplayObject& o, const Matrix& parentToStage, bool covered, bool shownAbove, Clip clip,
                   Look& look) {
    const bool isRoot = &o == this;
    const Clip parentClip = clip;
    if (!isRoot)
        if (const DisplayObject* m = o.mask()) {
            Rectangle mb = m->getBounds(this);
            clip.area = clip.on ? intersect(clip.area, mb) : mb;
            clip.on = true;
        }
    const bool shown = o.visible_ && !o.maskedBy_;
    const bool drawn = shownAbove && shown;
    const Matrix local = isRoot ? Matrix() : o.localMatrix();
    const Matrix toStage = local.concat(parentToStage);
    const Rectangle inParent = local.transformRect(o.localBounds());
    DisplayObject::Seen& seen = o.seen_;
    if (o.changedAt_ > look.since || look.first) {
        // Its look as a whole: where it was and where it is, with everything below it. Under a
        // hidden object that did not change since the last look, nothing showed then or now.
        if (!covered && shownAbove) {
            if (seen.shown)
                look.add(parentToStage.transformRect(seen.inParent), seen.clipped ? Clip{true, seen.clip} : parentClip);
            if (drawn) look.add(parentToStage.transformRect(inParent), clip);
        }
        covered = true;
    } else if (seen.hasPart && drawn && !covered) {
        // An unchanged object with a recorded part adds only that part, mapped from local to stage
        // coordinates.
        look.add(toStage.transformRect(seen.part), clip);
    }
    // The part is consumed on every visit, whether or not it was added.
    seen.hasPart = false;
    if (o.isContainer())
        for (const auto& child : static_cast<DisplayObjectContainer&>(o).children())
            if (look.first || child->treeChangedAt_ > look.since) lookAt(*child, toStage, covered, drawn, clip, look);
    seen.inParent = inParent;
    seen.shown = shown;
    // The stage itself is never clipped.
    seen.clipped = !isRoot && o.mask() != nullptr;
    seen.clip = seen.clipped ? clip.area : Rectangle();
}

}  // namespace rt
