/*
 * Records a vector drawing as a list of shapes, each stamped with the fill and line style in force
 * when it is added. Free paths gather points in path_ and become a shape only when beginFill,
 * endFill or a moveTo while filling closes them. Each added shape and each clear drops the cached
 * bounds and tells the owning display object its content changed. bounds() unions the shape boxes
 * widened by strokes; hit tests a point against each shape's geometry.
 */
#include "platform/display/Graphics.h"

#include <cmath>

#include "platform/display/DisplayObject.h"

namespace rt {

void Graphics::clear() {
    shapes_.clear();
    path_.clear();
    filling_ = false;
    line_.reset();
    // Tells the owner even when nothing had been drawn.
    changed();
}

void Graphics::changed() {
    boundsKnown_ = false;
    if (owner_) owner_->contentChanged();
}

void Graphics::beginFill(uint32_t color, double alpha) {
    // A path still open is closed with the previous fill before the new one takes effect.
    endFill();
    filling_ = true;
    // Only the low 24 bits of the color are kept.
    fill_ = color & 0xFFFFFF;
    fillAlpha_ = alpha;
}

void Graphics::endFill() {
    // Fewer than 3 points make no shape and are dropped.
    if (path_.size() >= 3) {
        GraphicsShape s;
        s.kind = GraphicsShape::Path;
        s.points = path_;
        add(std::move(s));
    }
    path_.clear();
    filling_ = false;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
    line_ = color & 0xFFFFFF;
    lineWidth_ = thickness;
    lineAlpha_ = alpha;
}

void Graphics::lineStyleNone() {
    line_.reset();
}

// The style is copied now, so later style calls leave shapes already added as they are.
void Graphics::add(GraphicsShape s) {
    s.fill = fill_;
    s.fillAlpha = fillAlpha_;
    s.filled = filling_;
    s.line = line_;
    s.lineWidth = lineWidth_;
    s.lineAlpha = lineAlpha_;
    shapes_.push_back(std::move(s));
    changed();
}

void Graphics::drawRect(double x, double y, double w, double h) {
    GraphicsShape s;
    s.kind = GraphicsShape::Rect;
    s.x = x, s.y = y, s.width = w, s.height = h;
    add(std::move(s));
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    GraphicsShape s;
    s.kind = GraphicsShape::RoundRect;
    s.x = x, s.y = y, s.width = w, s.height = h, s.ellipseW = ew, s.ellipseH = eh;
    add(std::move(s));
}

void Graphics::drawCircle(double x, double y, double r) {
    // Circle (10,10,5) becomes the ellipse box (5,5,10,10).
    drawEllipse(x - r, y - r, 2 * r, 2 * r);
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    GraphicsShape s;
    s.kind = GraphicsShape::Ellipse;
    s.x = x, s.y = y, s.width = w, s.height = h;
    add(std::move(s));
}

void Graphics::moveTo(double x, double y) {
    // Without a fill the points gathered so far are dropped.
    if (path_.size() >= 3 && filling_) {
        GraphicsShape s;
        s.kind = GraphicsShape::Path;
        s.points = path_;
        add(std::move(s));
    }
    path_.clear();
    path_.push_back(Point(x, y));
}

void Graphics::lineTo(double x, double y) {
    // A lineTo with no moveTo before it starts from (0,0).
    if (path_.empty()) path_.push_back(Point(0, 0));
    path_.push_back(Point(x, y));
    // An open path still shows while it is being drawn; its final form is set by endFill.
}

const Rectangle& Graphics::bounds() const {
    // Cached until changed() clears boundsKnown_; no shapes give an empty Rectangle.
    if (boundsKnown_) return bounds_;
    Rectangle& r = bounds_;
    r = Rectangle();
    boundsKnown_ = true;
    bool any = false;
    auto addRect = [&](Rectangle b) {
        if (!any) {
            r = b;
            any = true;
        } else {
            double l = std::min(r.x, b.x), t = std::min(r.y, b.y);
            double rr = std::max(r.right(), b.right()), bb = std::max(r.bottom(), b.bottom());
            r = Rectangle(l, t, rr - l, bb - t);
        }
    };
    for (auto& s : shapes_) {
        Rectangle b;
        if (s.kind == GraphicsShape::Path) {
            // Path shapes always have at least 3 points, so points[0] exists.
            double l = s.points[0].x, t = s.points[0].y, rr = l, bb = t;
            for (auto& p : s.points) {
                l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), bb = std::max(bb, p.y);
            }
            b = Rectangle(l, t, rr - l, bb - t);
        } else {
            // Negative sizes are normalized: x 10 with width -4 gives x 6, width 4.
            b = Rectangle(std::min(s.x, s.x + s.width), std::min(s.y, s.y + s.height), std::fabs(s.width),
                          std::fabs(s.height));
        }
        if (s.line) {
            // A stroke reaches half its thickness outside: rect (0,0,10,10) with thickness 2 gives
            // (-1,-1,12,12).
            double h = s.lineWidth / 2;
            b = Rectangle(b.x - h, b.y - h, b.width + 2 * h, b.height + 2 * h);
        }
        addRect(b);
    }
    return r;
}

namespace {
// Even-odd test with a ray to the right: each edge straddling y and crossed right of x flips
// inside; the division runs only for straddling edges, so their y values differ.
bool inPolygon(const std::vector<Point>& pts, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        if (((pts[i].y > y) != (pts[j].y > y)) &&
            (x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
            inside = !inside;
    }
    return inside;
}
}  // namespace

// Strokes widen the bounds but not this area; round rectangles test as their full box.
bool Graphics::hit(double x, double y) const {
    for (auto& s : shapes_) {
        switch (s.kind) {
            case GraphicsShape::Rect:
            case GraphicsShape::RoundRect: {
                Rectangle b(std::min(s.x, s.x + s.width), std::min(s.y, s.y + s.height), std::fabs(s.width),
                            std::fabs(s.height));
                if (x >= b.x && x <= b.right() && y >= b.y && y <= b.bottom()) return true;
                break;
            }
            case GraphicsShape::Ellipse: {
                double rx = s.width / 2, ry = s.height / 2;
                if (rx == 0 || ry == 0) break;
                // Distance from the center scaled by the radii: box (0,0,10,4) puts the center
                // (5,2) at 0, and (10,2) at exactly 1, which counts as a hit.
                double dx = (x - (s.x + rx)) / rx, dy = (y - (s.y + ry)) / ry;
                if (dx * dx + dy * dy <= 1) return true;
                break;
            }
            case GraphicsShape::Path:
                if (inPolygon(s.points, x, y)) return true;
                break;
        }
    }
    return false;
}

}  // namespace rt
