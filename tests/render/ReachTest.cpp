// Outlines far too large to hand to cairo, cut to the area being drawn: the cut fills the same
// part of the area as the whole outline.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Graphics.h"
#include "platform/render/Reach.h"

using rt::GraphicsShape;
using rt::Matrix;
using rt::render::Area;
using rt::render::cutOutline;

namespace {

double area(const std::vector<rt::Point>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const rt::Point& u = p[i];
        const rt::Point& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

GraphicsShape shape(GraphicsShape::Kind kind, double x, double y, double w, double h) {
    GraphicsShape s;
    s.kind = kind;
    s.x = x, s.y = y, s.width = w, s.height = h;
    return s;
}

}  // namespace

TEST(Reach, AnOutlineIsCutToTheArea) {
    const Area box{0, 0, 10, 20};
    struct Case {
        const char* what;
        GraphicsShape s;
        Matrix m;
        double expected;  // the area of the cut, by hand
    } cases[] = {
        {"a rectangle round the box", shape(GraphicsShape::Rect, -1e12, -1e12, 2e12, 2e12), Matrix(), 200},
        {"a rectangle over its left half", shape(GraphicsShape::Rect, -1e12, -1e12, 1e12 + 5, 2e12), Matrix(), 100},
        {"a rectangle turned 45 degrees, its corner at the box's middle", shape(GraphicsShape::Rect, 0, 0, 1e15, 1e15),
         Matrix(M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2, M_SQRT1_2, 5, 10),
         // the quarter plane below the corner: a triangle of base 10 and height 5, and the rest below
         100 - 25},
        {"a circle of radius 1e99 around the box", shape(GraphicsShape::Ellipse, -1, -1, 2, 2),
         Matrix(1e99, 0, 0, 1e99, 5, 10), 200},
        {"a needle 1e99 long, 4 high, across the box", shape(GraphicsShape::Ellipse, -5e98, 8, 1e99, 4), Matrix(), 40},
        {"a circle far to the left", shape(GraphicsShape::Ellipse, -3e12, 0, 1e12, 1e12), Matrix(), 0},
        {"a round rectangle round the box",
         [] {
             GraphicsShape s = shape(GraphicsShape::RoundRect, -1e9, -1e9, 2e9, 2e9);
             s.ellipseW = s.ellipseH = 1e8;
             return s;
         }(),
         Matrix(), 200},
        {"a shape beyond what a double holds", shape(GraphicsShape::Rect, 0, 0, 1e300, 1e300),
         Matrix(1e300, 0, 0, 1e300, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cut = cutOutline(c.s, c.m, box);
        EXPECT_NEAR(area(cut), c.expected, 0.01);
        for (const rt::Point& p : cut) {
            EXPECT_GE(p.x, box.x0 - 1e-9);
            EXPECT_LE(p.x, box.x1 + 1e-9);
            EXPECT_GE(p.y, box.y0 - 1e-9);
            EXPECT_LE(p.y, box.y1 + 1e-9);
        }
    }
}
