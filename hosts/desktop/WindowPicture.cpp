#include "hosts/desktop/WindowPicture.h"

#include <algorithm>
#include <cmath>
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

namespace desktop {

namespace {
// Pixels around a changed area that are drawn again (anti-aliased edges reach past bounds).
constexpr int kDamageMargin = 2;
// A whole picture at least this often while things change.
constexpr double kFullRedrawEveryMs = 5000;
// More changed rectangles than this are drawn in one pass.
constexpr size_t kMaxSeparateAreas = 12;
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
        cairo_region_t* r = const_cast<cairo_region_t*>(region);
        for (int i = 0, n = cairo_region_num_rectangles(r); i < n; ++i) {
            cairo_rectangle_int_t ri;
            cairo_region_get_rectangle(r, i, &ri);
            cairo_rectangle(cr, ri.x, ri.y, ri.width, ri.height);
        }
        cairo_clip(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    rt::Rectangle screen = m.screenRect();
    cairo_rectangle(cr, screen.x, screen.y, screen.width, screen.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    rt::render::draw(cr, stage, m.matrix());
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

WindowPicture::Drawn WindowPicture::update(const rt::Stage& stage, const ViewMapping& m, double nowMs) {
    Drawn drawn;
    if (!surface_) return drawn;
    DamageTracker::Damage d = damage_.update(stage);
    // Now and then everything, in case a change escaped the tracker.
    if (needFull_ || d.everything || nowMs - lastFullMs_ > kFullRedrawEveryMs) {
        paint(stage, m, nullptr);
        needFull_ = false;
        lastFullMs_ = nowMs;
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
    DamageTracker::merge(rects);
    if (rects.empty()) return drawn;
    // Each rectangle on its own, so that the renderer passes over what lies outside it; many
    // scattered ones at once.
    for (const rt::Rectangle& r : rects)
        drawn.areas.push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                               static_cast<int>(r.height)});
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
