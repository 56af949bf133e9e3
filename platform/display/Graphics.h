#pragma once
// A display object's own vector drawing: filled shapes, kept as data for bounds, hit tests and
// the renderer. A fill of alpha 0 is invisible but still counts for hits, bounds and masks.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geom/Geom.h"

namespace rt {

struct GraphicsShape {
    enum Kind { Rect, RoundRect, Ellipse, Path } kind = Rect;
    double x = 0, y = 0, width = 0, height = 0, ellipseW = 0, ellipseH = 0;
    std::vector<Point> points;  // Path: a closed polygon
    uint32_t fill = 0;
    double fillAlpha = 1;
    bool filled = true;
    std::optional<uint32_t> line;
    double lineWidth = 1, lineAlpha = 1;
};

class DisplayObject;

class Graphics {
public:
    // `owner` is told of every change (the Shape or Sprite that draws this).
    explicit Graphics(DisplayObject* owner = nullptr) : owner_(owner) {}
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void clear();
    void beginFill(uint32_t color, double alpha = 1.0);
    void endFill();
    void lineStyle(double thickness, uint32_t color = 0, double alpha = 1.0);
    void lineStyleNone();
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);
    void moveTo(double x, double y);
    void lineTo(double x, double y);

    const std::vector<GraphicsShape>& shapes() const { return shapes_; }
    bool empty() const { return shapes_.empty(); }
    // Kept from one change to the next.
    const Rectangle& bounds() const;
    bool hit(double x, double y) const;

private:
    void add(GraphicsShape s);
    void changed();
    DisplayObject* owner_;
    mutable Rectangle bounds_;
    mutable bool boundsKnown_ = false;
    bool filling_ = false;
    uint32_t fill_ = 0;
    double fillAlpha_ = 1;
    std::optional<uint32_t> line_;
    double lineWidth_ = 1, lineAlpha_ = 1;
    std::vector<GraphicsShape> shapes_;
    std::vector<Point> path_;
};

}  // namespace rt
