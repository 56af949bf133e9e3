#include "platform/render/Reach.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Graphics.h"

namespace rt::render {

namespace {

// Flattening: curves are cut into chords that stray at most this far from them (device pixels),
// with at most kMaxChords per ellipse, whatever its size.
constexpr double kTolerance = 0.1;
constexpr int kMaxChords = 1 << 16;

}  // namespace

double largestStretch(const Matrix& m) {
    double s = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    double det = m.a * m.d - m.b * m.c;
    double root = std::sqrt(std::max(0.0, s * s / 4 - det * det));
    return std::sqrt(s / 2 + root);
}

namespace {

// Chords for a whole turn of an ellipse whose larger radius is r device pixels.
int chordsFor(double r) {
    double n = M_PI * std::sqrt(std::max(r, 1.0) / (2 * kTolerance));
    return static_cast<int>(std::clamp(std::ceil(n / 4) * 4, 8.0, double(kMaxChords)));
}

// The quarter of an ellipse around (cx, cy) with radii rx, ry, from angle `from` (radians),
// `n` chords long, appended without its first point.
void arc(std::vector<Point>& out, double cx, double cy, double rx, double ry, double from, int n) {
    for (int i = 1; i <= n; ++i) {
        double t = from + (M_PI / 2) * i / n;
        out.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
    }
}

// The outline in the shape's own space; k is how far m stretches it.
std::vector<Point> userOutline(const GraphicsShape& s, double k) {
    std::vector<Point> p;
    double x = s.x, y = s.y, w = s.width, h = s.height;
    switch (s.kind) {
        case GraphicsShape::Path:
            return s.points;
        case GraphicsShape::Rect:
            return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        case GraphicsShape::Ellipse: {
            if (w == 0 || h == 0) return p;
            int q = chordsFor(k * std::max(std::fabs(w), std::fabs(h)) / 2) / 4;
            p.emplace_back(x + w, y + h / 2);
            for (int turn = 0; turn < 4; ++turn) arc(p, x + w / 2, y + h / 2, w / 2, h / 2, turn * M_PI / 2, q);
            p.pop_back();  // the first point again
            return p;
        }
        case GraphicsShape::RoundRect: {
            if (w < 0) x += w, w = -w;
            if (h < 0) y += h, h = -h;
            double ew = s.ellipseW, eh = s.ellipseH > 0 ? s.ellipseH : s.ellipseW;
            double rx = std::min(std::fabs(ew) / 2, w / 2), ry = std::min(std::fabs(eh) / 2, h / 2);
            if (rx <= 0 || ry <= 0) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            int q = chordsFor(k * std::max(rx, ry)) / 4;
            p.emplace_back(x + w, y + ry);
            arc(p, x + w - rx, y + h - ry, rx, ry, 0, q);
            p.emplace_back(x + rx, y + h);
            arc(p, x + rx, y + h - ry, rx, ry, M_PI / 2, q);
            p.emplace_back(x, y + ry);
            arc(p, x + rx, y + ry, rx, ry, M_PI, q);
            p.emplace_back(x + w - rx, y);
            arc(p, x + w - rx, y + ry, rx, ry, 3 * M_PI / 2, q);
            return p;
        }
    }
    return p;
}

// One edge of the area at a time (Sutherland and Hodgman): what lies inside is kept, and the
// edge is walked where the outline leaves and comes back, so every point inside keeps its
// winding number.
template <typename Inside, typename Cross>
std::vector<Point> cutBy(const std::vector<Point>& in, Inside inside, Cross cross) {
    std::vector<Point> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    Point prev = in.back();
    bool prevIn = inside(prev);
    for (const Point& p : in) {
        bool pIn = inside(p);
        if (pIn != prevIn) out.push_back(cross(prev, p));
        if (pIn) out.push_back(p);
        prev = p;
        prevIn = pIn;
    }
    return out;
}

}  // namespace

bool beyondReach(const Area& a) {
    return !(std::fabs(a.x0) <= kReach && std::fabs(a.x1) <= kReach && std::fabs(a.y0) <= kReach &&
             std::fabs(a.y1) <= kReach);
}

std::vector<Point> cutOutline(const GraphicsShape& s, const Matrix& m, const Area& to) {
    std::vector<Point> p = userOutline(s, largestStretch(m));
    for (Point& q : p) {
        q = m.transformPoint(q);
        // Beyond what a double holds there is no telling where the outline runs.
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return {};
    }
    auto atX = [](double x) {
        return [x](const Point& a, const Point& b) { return Point(x, a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x))); };
    };
    auto atY = [](double y) {
        return [y](const Point& a, const Point& b) { return Point(a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)), y); };
    };
    p = cutBy(
        p, [&](const Point& q) { return q.x >= to.x0; }, atX(to.x0));
    p = cutBy(
        p, [&](const Point& q) { return q.x <= to.x1; }, atX(to.x1));
    p = cutBy(
        p, [&](const Point& q) { return q.y >= to.y0; }, atY(to.y0));
    p = cutBy(
        p, [&](const Point& q) { return q.y <= to.y1; }, atY(to.y1));
    if (p.size() < 3) p.clear();
    return p;
}

}  // namespace rt::render
