#pragma once
// The window's picture of the stage, kept from frame to frame: each frame redraws only the areas
// the stage says changed (in whole pixels, with a margin for anti-aliased edges), and an expose
// only copies from it. Nothing here needs GTK, so the render bench drives this very code without
// a display.
#include <cairo.h>

#include <vector>

#include "hosts/ViewMapping.h"
#include "platform/geom/Geom.h"

namespace rt {
class Stage;
}

namespace desktop {

class WindowPicture {
public:
    struct Drawn {
        bool all = false;
        // The redrawn areas, in the drawing area's logical pixels.
        std::vector<cairo_rectangle_int_t> areas;
        bool none() const { return !all && areas.empty(); }
    };

    WindowPicture() = default;
    ~WindowPicture();
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    // A picture for a drawing area of width x height logical pixels, `scale` display pixels each
    // way per logical pixel. A new size or scale is drawn whole at the next update. False when
    // there is nothing to draw into.
    bool ensure(int width, int height, int scale);
    cairo_surface_t* surface() const { return surface_; }

    // The next update draws everything.
    void invalidate() { needFull_ = true; }
    bool needsFull() const { return needFull_; }

    // Brings the picture up to date with the stage as `m` maps it: the changed areas, or all of
    // it at first and when asked. The picture is the stage's one reader of its changed areas.
    Drawn update(rt::Stage& stage, const ViewMapping& m);

    // Joins areas that overlap or lie so close that one rectangle around both costs little more
    // than the two (an object that moved a little: its old and new place), so that each drawn
    // rectangle stays small and there are few of them. However many are joined, a rectangle
    // draws at most a little more than the areas that went into it.
    static void merge(std::vector<rt::Rectangle>& areas);

private:
    void paint(const rt::Stage& stage, const ViewMapping& m, const cairo_region_t* region);

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0, scale_ = 1;
    bool needFull_ = true;
};

}  // namespace desktop
