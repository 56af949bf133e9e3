/*
 * Value types for 2D geometry: points, axis-aligned rectangles, and affine matrices that map
 * points and rectangles. Matrices compose with concat and are undone with inverted. transformRect
 * returns the bounding box of the rectangle's four transformed corners, so a rotation makes the
 * box larger than the rectangle.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace rt {

struct Point {
    double x = 0, y = 0;
    Point() = default;
    Point(double x_, double y_) : x(x_), y(y_) {}
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Rectangle {
    double x = 0, y = 0, width = 0, height = 0;
    Rectangle() = default;
    Rectangle(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Half-open: the right and bottom edges lie outside, so the point (x + width, y) is not
    // contained.
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    // Union that ignores empty operands (an empty rectangle adds nothing to bounds).
    Rectangle unionWith(const Rectangle& o) const {
        // An operand is skipped only when both its width and its height are non-positive; a
        // rectangle of width 0 and height 5 still extends the union.
        if (o.width <= 0 && o.height <= 0) return *this;
        if (width <= 0 && height <= 0) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return Rectangle(l, t, r - l, b - t);
    }
    bool operator==(const Rectangle& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix() = default;
    Matrix(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    Point transformPoint(const Point& p) const { return Point(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
    // This transform followed by `then`.
    Matrix concat(const Matrix& then) const {
        // Applying the result equals applying this matrix first and then `then`. For example,
        // scaling(2,2) followed by a matrix with tx = 10 maps (1,0) to (12,0).
        return Matrix(a * then.a + b * then.c, a * then.b + b * then.d, c * then.a + d * then.c,
                      c * then.b + d * then.d, tx * then.a + ty * then.c + then.tx,
                      tx * then.b + ty * then.d + then.ty);
    }
    Matrix inverted() const {
        double det = a * d - b * c;
        // A singular matrix (determinant 0, for example scaling(0,1)) gives a zero linear part
        // with the negated offset instead of dividing by zero.
        if (det == 0) return Matrix(0, 0, 0, 0, -tx, -ty);
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The new offset is the original translation run back through the inverted linear part, so
        // applying both matrices returns the original point.
        return Matrix(ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty));
    }
    Rectangle transformRect(const Rectangle& r) const {
        Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}), transformPoint({r.x, r.bottom()}),
                      transformPoint({r.right(), r.bottom()})};
        // The bounds are seeded from the first corner, so the min and max fold starts from a real
        // value.
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return Rectangle(l, t, rr - l, bb - t);
    }
    static Matrix scaling(double sx, double sy) { return Matrix(sx, 0, 0, sy, 0, 0); }
};

}  // namespace rt
