/*
 * Works out which stage areas need repainting. For each shown display object it keeps a record of
 * its transform, alpha, clip, parent, sibling index, frame and a fingerprint of its content, and
 * compares it with the record from the previous update. update() clears every record's seen flag
 * and walks the tree from the stage through visit(). visit() fingerprints each object with
 * contentOf() and adds the clipped old and new areas of any record that changed. update() then
 * drops the records not seen and adds their old areas. The first update after construction or
 * reset(), and any walk that meets a kind contentOf() rejects, reports everything instead. merge()
 * is static and keeps no state.
 */
#include "hosts/desktop/DamageTracker.h"

#include <algorithm>
#include <cstring>
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

namespace desktop {

namespace {

// A running fingerprint, a 64-bit word at a time (every frame hashes every shape of the stage, so
// this must be quick; telling changed from unchanged is all it is for).
struct Hash {
    // A fixed seed and multiplier make the same sequence of words give the same fingerprint in
    // every frame and every run.
    uint64_t h = 1469598103934665603ull;
    void word(uint64_t v) {
        // Each word is xored in and multiplied; the shift then folds high bits back down, so later
        // words also reach the low bits.
        h = (h ^ v) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    template <class T>
    void value(const T& v) {
        // The value is copied into a zeroed word, so a type narrower than 64 bits leaves its spare
        // bytes zero and the same value always hashes the same.
        static_assert(sizeof(T) <= sizeof(uint64_t));
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        word(w);
    }
    void text(const rt::String& s) {
        // The length goes in first, so two texts hashed one after the other cannot trade
        // characters unseen: "ab" then "c" differs from "a" then "bc".
        value(s.size());
        const char16_t* p = s.data();
        size_t n = s.size(), i = 0;
        // Four UTF-16 units make one word; for 10 units the loop hashes units 0–7 as two words and
        // leaves 2 for the tail.
        for (; i + 4 <= n; i += 4) {
            uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            word(w);
        }
        uint64_t rest = 0;
        // The 0 to 3 remaining units go into a zeroed word; when the length is a multiple of four,
        // nothing is copied and a zero word is still hashed.
        std::memcpy(&rest, p + i, (n - i) * sizeof(char16_t));
        word(rest);
    }
};

// Every field that decides a shape's pixels goes in, with the shape count and point counts first,
// so lists of different lengths cannot line up.
void hashGraphics(Hash& h, const rt::Graphics& g) {
    const auto& shapes = g.shapes();
    h.value(shapes.size());
    for (const rt::GraphicsShape& s : shapes) {
        h.value(static_cast<int>(s.kind));
        h.value(s.x);
        h.value(s.y);
        h.value(s.width);
        h.value(s.height);
        h.value(s.ellipseW);
        h.value(s.ellipseH);
        h.value(s.points.size());
        for (const rt::Point& p : s.points) {
            h.value(p.x);
            h.value(p.y);
        }
        h.value(s.fill);
        h.value(s.fillAlpha);
        h.value(s.filled);
        // Presence is hashed apart from the colour, so "no line" and "a line of colour 0" give
        // different fingerprints.
        h.value(s.line.has_value());
        h.value(s.line.value_or(0));
        h.value(s.lineWidth);
        h.value(s.lineAlpha);
    }
}

// Enough of the pixels to see a redrawn bitmap: all of a small one, an even spread of a big one.
void hashPixels(Hash& h, const rt::BitmapData& d) {
    const uint32_t* px = d.data();
    // A negative width or height counts as zero pixels.
    size_t n = static_cast<size_t>(std::max(0, d.width())) * static_cast<size_t>(std::max(0, d.height()));
    h.value(d.width());
    h.value(d.height());
    // The buffer's address is part of the fingerprint, so a different buffer counts as changed
    // even when its sampled pixels match.
    h.value(static_cast<const void*>(px));
    if (!px || n == 0) return;
    // At most about 16384 samples: a 100×100 image has step 1 and hashes every pixel, while
    // 1920×1080 = 2073600 gives 126, made odd as 127.
    size_t step = std::max<size_t>(1, n / 16384);
    // An odd step keeps the samples from lining up in the same columns.
    if (step > 1 && step % 2 == 0) ++step;
    for (size_t i = 0; i < n; i += step) h.value(px[i]);
}

// The fingerprint of what the object itself draws; false for a kind this tracker does not know.
bool contentOf(const rt::DisplayObject& o, uint64_t& out) {
    Hash h;
    // Each kind hashes its tag (1 to 5) first, so different kinds with equal fields stay apart;
    // the first matching cast wins, so a type that matches several branches takes the earliest.
    if (auto* t = dynamic_cast<const rt::TextField*>(&o)) {
        h.value(1);
        h.text(t->htmlText());
        h.text(t->text());
        h.value(t->boxWidth());
        h.value(t->boxHeight());
        h.value(t->background());
        h.value(t->backgroundColor());
        h.value(t->border());
        h.value(t->borderColor());
    } else if (auto* b = dynamic_cast<const rt::Bitmap*>(&o)) {
        h.value(2);
        h.value(static_cast<const void*>(b->bitmapData().get()));
        h.value(b->smoothing());
        if (b->bitmapData()) hashPixels(h, *b->bitmapData());
    } else if (auto* s = dynamic_cast<const rt::Shape*>(&o)) {
        h.value(3);
        hashGraphics(h, s->graphics());
    } else if (auto* sp = dynamic_cast<const rt::Sprite*>(&o)) {
        h.value(4);
        hashGraphics(h, sp->graphics());
    } else if (dynamic_cast<const rt::DisplayObjectContainer*>(&o)) {
        // A bare container draws nothing itself; its children carry their own records.
        h.value(5);
    } else {
        // visit() turns false into walk.unknown, which makes the whole stage count as changed.
        return false;
    }
    out = h.h;
    return true;
}

bool sameMatrix(const rt::Matrix& a, const rt::Matrix& b) {
    // Exact comparison: any change in a coefficient, however small, counts.
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameRect(const rt::Rectangle& a, const rt::Rectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

rt::Rectangle intersect(const rt::Rectangle& a, const rt::Rectangle& b) {
    double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
    // No overlap, or edges that only touch, gives an empty rectangle: (0,0,10,10) and (10,0,5,5)
    // have r == l == 10.
    if (r <= l || bt <= t) return rt::Rectangle();
    return rt::Rectangle(l, t, r - l, bt - t);
}

// The part of a record's content that can show.
rt::Rectangle shownArea(const rt::Rectangle& area, bool clipped, const rt::Rectangle& clip) {
    return clipped ? intersect(area, clip) : area;
}

}  // namespace

// The state of one update() walk: the stage, whether any object could not be fingerprinted, and
// the damaged areas, with empty ones dropped.
struct DamageTracker::Walk {
    const rt::Stage* stage = nullptr;
    bool unknown = false;
    std::vector<rt::Rectangle> areas;
    void add(const rt::Rectangle& r) {
        if (!r.isEmpty()) areas.push_back(r);
    }
};

bool DamageTracker::sameLook(const Record& a, const Record& b) {
    // The clip is compared only when clipped, so a leftover clip in an unclipped record changes
    // nothing.
    return sameMatrix(a.matrix, b.matrix) && a.alpha == b.alpha && a.clipped == b.clipped &&
           (!a.clipped || sameRect(a.clip, b.clip)) && a.parent == b.parent && a.index == b.index &&
           a.frame == b.frame && a.content == b.content;
}

void DamageTracker::visit(const rt::DisplayObject& o, const rt::Matrix& parentMatrix, double parentAlpha,
                          bool clipped, const rt::Rectangle& clip, int index, Walk& walk) {
    // Hidden objects and masks get no record and their children are not walked, so update() erases
    // records left over from earlier and repaints their old areas.
    if (!o.visible() || o.isMask()) return;
    Record now;
    // The stage itself takes the identity matrix and alpha 1 passed from update(); its own
    // transform and alpha are not applied.
    bool isStage = &o == walk.stage;
    now.matrix = isStage ? parentMatrix : o.localMatrix().concat(parentMatrix);
    now.alpha = isStage ? parentAlpha : parentAlpha * o.alpha();
    now.clipped = clipped;
    now.clip = clip;
    // The mask's stage bounds narrow the inherited clip: an inherited clip (0,0,100,100) and mask
    // bounds (50,50,100,100) give (50,50,50,50).
    if (const rt::DisplayObject* m = o.mask()) {
        rt::Rectangle mb = m->getBounds(walk.stage);
        now.clip = now.clipped ? intersect(now.clip, mb) : mb;
        now.clipped = true;
    }
    now.parent = o.parent();
    now.index = index;
    // Objects that are not MovieClips keep frame 0.
    if (auto* mc = dynamic_cast<const rt::MovieClip*>(&o)) now.frame = mc->currentFrame();
    if (!contentOf(o, now.content)) walk.unknown = true;
    now.area = now.matrix.transformRect(o.contentBounds());
    now.object = o.sharedFromThis();
    now.seen = true;

    // Records are keyed by address; the weak pointer tells whether the same object still lives
    // there.
    auto it = records_.find(&o);
    if (it == records_.end()) {
        walk.add(shownArea(now.area, now.clipped, now.clip));
        records_.emplace(&o, std::move(now));
    } else {
        Record& was = it->second;
        // If the old object expired, a new object may have taken its address, so both areas are
        // damaged even when the look matches.
        bool sameObject = !was.object.expired() && was.object.lock().get() == &o;
        if (!sameObject || !sameLook(was, now)) {
            walk.add(shownArea(was.area, was.clipped, was.clip));
            walk.add(shownArea(now.area, now.clipped, now.clip));
        }
        Record keep = std::move(now);
        was = std::move(keep);
    }

    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o)) {
        // Children inherit the values just recorded for this object, the clip from its mask
        // included.
        const Record& mine = records_[&o];
        rt::Matrix m = mine.matrix;
        double a = mine.alpha;
        bool cl = mine.clipped;
        rt::Rectangle cr = mine.clip;
        int i = 0;
        // The index advances for hidden children too, so hiding one sibling does not shift the
        // indices of those after it.
        for (const auto& child : c->children()) visit(*child, m, a, cl, cr, i++, walk);
    }
}

DamageTracker::Damage DamageTracker::update(const rt::Stage& stage) {
    Walk walk;
    walk.stage = &stage;
    for (auto& [key, r] : records_) r.seen = false;
    // The walk starts with identity, full alpha, no clip and index 0.
    visit(stage, rt::Matrix(), 1, false, rt::Rectangle(), 0, walk);
    // What is no longer shown leaves its old area to repaint.
    for (auto it = records_.begin(); it != records_.end();) {
        if (!it->second.seen) {
            walk.add(shownArea(it->second.area, it->second.clipped, it->second.clip));
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
    Damage d;
    // The records are still refreshed, so the next update compares against this walk even though
    // its areas are dropped.
    if (!primed_ || walk.unknown) {
        primed_ = true;
        d.everything = true;
        return d;
    }
    d.areas = std::move(walk.areas);
    return d;
}

void DamageTracker::merge(std::vector<rt::Rectangle>& areas) {
    auto area = [](const rt::Rectangle& r) { return r.width * r.height; };
    auto bound = [](const rt::Rectangle& a, const rt::Rectangle& b) {
        double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
        return rt::Rectangle(l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t);
    };
    // Empty rectangles are removed first.
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const rt::Rectangle& r) { return r.isEmpty(); }),
                areas.end());
    // What each rectangle really has to show (the areas that went into it), so that a chain of
    // joins cannot grow one rectangle far past what changed.
    std::vector<double> needed;
    needed.reserve(areas.size());
    for (const rt::Rectangle& r : areas) needed.push_back(area(r));
    // A rectangle around two may draw this much more than the two: a quarter more, and never more
    // pixels than a pass of their own costs (a big page card and a cloud above it stay apart).
    constexpr double kSlack = 0.25;
    constexpr double kMaxExtra = 16384;
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < areas.size() && !joined; ++i) {
            for (size_t j = i + 1; j < areas.size(); ++j) {
                rt::Rectangle u = bound(areas[i], areas[j]);
                // Estimates what the pair needs as the sum of their needs minus their overlap,
                // never more than the box around both.
                double both = needed[i] + needed[j] - area(intersect(areas[i], areas[j]));
                both = std::min(both, area(u));
                // Joins when the waste is at most 25% of what is needed, capped at 16384. Two
                // 100×100 squares 10 apart: 21000 − 20000 = 1000 ≤ 5000, so they join. At 100
                // apart: 10000 > 5000, so they stay apart.
                if (area(u) - both <= std::min(kSlack * both, kMaxExtra)) {
                    areas[i] = u;
                    needed[i] = both;
                    areas.erase(areas.begin() + static_cast<long>(j));
                    needed.erase(needed.begin() + static_cast<long>(j));
                    joined = true;
                    // After a join the scan starts over, since the grown areas[i] may now join
                    // earlier rectangles; it ends after a full pass with no join.
                    break;
                }
            }
        }
    }
}

void DamageTracker::reset() {
    // Clearing primed_ makes the next update() report everything.
    records_.clear();
    primed_ = false;
}

}  // namespace desktop
