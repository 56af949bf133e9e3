/*
 * A display object drawn only by its own Graphics, which is told of changes through `this`; bounds
 * and hits come from that drawing.
 */
#pragma once
#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace rt {

class Shape : public DisplayObject {
public:
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    const Graphics* ownGraphics() const override { return &graphics_; }
    Rectangle contentBounds() const override { return graphics_.bounds(); }
    bool hitContent(double lx, double ly) const override { return graphics_.hit(lx, ly); }

private:
    Graphics graphics_{this};
};

}  // namespace rt
