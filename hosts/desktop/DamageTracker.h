#pragma once
// Which parts of the stage look different since the last look, so that the window redraws only
// those. The display list tells only that something changed, not what; so at each render the
// tracker walks the shown tree and keeps, per object, everything that decides its pixels: the
// transform and alpha it is drawn with, whether it is shown, the masks that clip it, its place
// among its siblings, its frame, and a fingerprint of its own content (vector shapes, bitmap
// pixels, a text field's text and look). An object whose record differs marks the old and the new
// stage area of its content. An object of a kind the tracker cannot fingerprint makes the whole
// stage count as changed, so nothing is ever left stale by a guess.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "platform/geom/Geom.h"

namespace rt {
class DisplayObject;
class Stage;
}  // namespace rt

namespace desktop {

class DamageTracker {
public:
    struct Damage {
        bool everything = false;
        // Stage-space areas, when not everything.
        std::vector<rt::Rectangle> areas;
        bool none() const { return !everything && areas.empty(); }
    };

    // Looks at the stage now and says what differs from the last look. The first look, and the
    // first after reset(), reports everything.
    Damage update(const rt::Stage& stage);
    void reset();

    // Joins areas that overlap or lie so close that one rectangle around both costs little more
    // than the two (an object that moved a little: its old and new place), so that each drawn
    // rectangle stays small and there are few of them. However many are joined, a rectangle
    // draws at most a little more than the areas that went into it.
    static void merge(std::vector<rt::Rectangle>& areas);

private:
    struct Record {
        std::weak_ptr<const rt::DisplayObject> object;
        rt::Matrix matrix;
        double alpha = 1;
        rt::Rectangle clip;  // the masks' stage area over this object; empty width: no mask
        bool clipped = false;
        const void* parent = nullptr;
        int index = 0;
        int frame = 0;
        uint64_t content = 0;
        rt::Rectangle area;  // the content's stage area
        bool seen = false;
    };
    struct Walk;
    void visit(const rt::DisplayObject& o, const rt::Matrix& parentMatrix, double parentAlpha, bool clipped,
               const rt::Rectangle& clip, int index, Walk& walk);
    static bool sameLook(const Record& a, const Record& b);

    std::unordered_map<const rt::DisplayObject*, Record> records_;
    bool primed_ = false;
};

}  // namespace desktop
