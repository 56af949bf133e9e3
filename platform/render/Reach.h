#pragma once
// What cairo can be handed as it is. Its rasterizer holds coordinates in 24.8 fixed point (about
// eight million pixels either way) and cuts an arc the finer the larger it is, and FreeType sizes
// stop at 65,535 pixels; a shape or text made enormous by its transforms (art scales, zoom,
// scripts) would be drawn wrongly, take without end, or put a font in error for good. Shapes that
// reach that far are cut to the area being drawn first; texts beyond an em of kMaxEm are left out
// (at that size a glyph is far larger than any target).
#include <vector>

#include "platform/geom/Geom.h"

namespace rt {

struct GraphicsShape;

namespace render {

// Device pixels from the origin within which a shape is drawn as it is.
constexpr double kReach = 1 << 21;
// The largest em, in pixels of the target, that a text is drawn at.
constexpr double kMaxEm = 16384;
// The largest stretch at which a bitmap is drawn through cairo's image pattern; one stretched
// further covers a target with a few of its pixels, which are filled one by one.
constexpr double kMaxPatternStretch = 1 << 16;

// An area of device space.
struct Area {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// How far m stretches a length at most (its larger singular value).
double largestStretch(const Matrix& m);

// Whether an area reaches beyond kReach (or is not a number).
bool beyondReach(const Area& a);

// The shape's outline through m, in device space, cut to `to`: a closed polygon that fills the
// same pixels of `to` as the whole outline would (curves are flattened finely enough for the
// shape's size, up to a bound). Empty when none of it is there.
std::vector<Point> cutOutline(const GraphicsShape& s, const Matrix& m, const Area& to);

}  // namespace render
}  // namespace rt
