#include "hosts/desktop/WindowPicture.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

namespace desktop {

namespace {
// Pixels around a changed area that are drawn again (anti-aliased edges reach past bounds).
constexpr int kDamageMargin = 2;
// More changed rectangles than this are drawn in one pass.
constexpr size_t kMaxSeparateAreas = 12;

rt::Rectangle intersect(const rt::Rectangle& a, const rt::Rectangle& b) {
    double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
    if (r <= l || bt <= t) return rt::Rectangle();
    return rt::Rectangle(l, t, r - l, bt - t);
}

// Whether every rectangle of the region lies inside r.
bool insideRect(const cairo_region_t* region, const cairo_rectangle_int_t& r) {
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
        cairo_rectangle_int_t a;
        cairo_region_get_rectangle(region, i, &a);
        if (a.x < r.x || a.y < r.y || a.x + a.width > r.x + r.width || a.y + a.height > r.y + r.height) return false;
    }
    return true;
}
}  // namespace

WindowPicture::~WindowPicture() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool WindowPicture::ensure(int width, int height, int scale) {
    if (width <= 0 || height <= 0) return false;
    scale = std::max(1, scale);
    if (!surface_ || width != width_ || height != height_ || scale != scale_) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * scale, height * scale);
        // Drawn in logical pixels; the device scale makes it sharp at the monitor's density.
        cairo_surface_set_device_scale(surface_, scale, scale);
        width_ = width;
        height_ = height;
        scale_ = scale;
        needFull_ = true;
    }
    return true;
}

void WindowPicture::paint(const rt::Stage& stage, const ViewMapping& m, const cairo_region_t* region) {
    cairo_t* cr = cairo_create(surface_);
    if (region) {
        for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
            cairo_rectangle_int_t ri;
            cairo_region_get_rectangle(region, i, &ri);
            cairo_rectangle(cr, ri.x, ri.y, ri.width, ri.height);
        }
        cairo_clip(cr);
    }
    rt::Rectangle screen = m.screenRect();
    // The bars around the device's screen are black; an area wholly inside the screen's whole
    // pixels has none of them.
    cairo_rectangle_int_t inner{static_cast<int>(std::ceil(screen.x)), static_cast<int>(std::ceil(screen.y)), 0, 0};
    inner.width = static_cast<int>(std::floor(screen.right())) - inner.x;
    inner.height = static_cast<int>(std::floor(screen.bottom())) - inner.y;
    if (!region || !insideRect(region, inner)) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_rectangle(cr, screen.x, screen.y, screen.width, screen.height);
    cairo_clip(cr);
    // On white, which the stage's own backdrop usually hides.
    rt::render::drawOnGround(cr, stage, m.matrix(), 0xFFFFFFFF);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

WindowPicture::Drawn WindowPicture::update(rt::Stage& stage, const ViewMapping& m) {
    Drawn drawn;
    if (!surface_) return drawn;
    rt::Stage::ChangedAreas d = stage.takeChangedAreas();
    if (needFull_ || d.everything) {
        paint(stage, m, nullptr);
        needFull_ = false;
        drawn.all = true;
        return drawn;
    }
    if (d.none()) return drawn;
    // Nothing changes in the bars around the device's screen.
    rt::Rectangle screen = m.screenRect();
    double sx0 = std::max(0.0, std::floor(screen.x)), sy0 = std::max(0.0, std::floor(screen.y));
    double sx1 = std::min<double>(width_, std::ceil(screen.right()));
    double sy1 = std::min<double>(height_, std::ceil(screen.bottom()));
    std::vector<rt::Rectangle> rects;
    for (const rt::Rectangle& r : d.areas) {
        rt::Rectangle a = m.toArea(r);
        // Whole pixels around it, with room for anti-aliased edges.
        double x0 = std::max(sx0, std::floor(a.x) - kDamageMargin);
        double y0 = std::max(sy0, std::floor(a.y) - kDamageMargin);
        double x1 = std::min(sx1, std::ceil(a.right()) + kDamageMargin);
        double y1 = std::min(sy1, std::ceil(a.bottom()) + kDamageMargin);
        if (x1 > x0 && y1 > y0) rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    merge(rects);
    if (rects.empty()) return drawn;
    // Each rectangle on its own, so that the renderer passes over what lies outside it; many
    // scattered ones at once.
    for (const rt::Rectangle& r : rects)
        drawn.areas.push_back(
            {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height)});
    if (drawn.areas.size() <= kMaxSeparateAreas) {
        for (const cairo_rectangle_int_t& ri : drawn.areas) {
            cairo_region_t* one = cairo_region_create_rectangle(&ri);
            paint(stage, m, one);
            cairo_region_destroy(one);
        }
    } else {
        cairo_region_t* all = cairo_region_create_rectangles(drawn.areas.data(), static_cast<int>(drawn.areas.size()));
        paint(stage, m, all);
        cairo_region_destroy(all);
    }
    return drawn;
}

}  // namespace desktop

namespace desktop {

void WindowPicture::merge(std::vector<rt::Rectangle>& areas) {
    auto area = [](const rt::Rectangle& r) { return r.width * r.height; };
    auto bound = [](const rt::Rectangle& a, const rt::Rectangle& b) {
        double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
        return rt::Rectangle(l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t);
    };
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
                double both = needed[i] + needed[j] - area(intersect(areas[i], areas[j]));
                both = std::min(both, area(u));
                if (area(u) - both <= std::min(kSlack * both, kMaxExtra)) {
                    areas[i] = u;
                    needed[i] = both;
                    areas.erase(areas.begin() + static_cast<long>(j));
                    needed.erase(needed.begin() + static_cast<long>(j));
                    joined = true;
                    break;
                }
            }
        }
    }
}

}  // namespace desktop
