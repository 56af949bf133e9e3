#pragma once
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace rt {

class Sprite : public DisplayObjectContainer {
public:
    // Built from a symbol by the art, a sprite already holds its authored children here.
    Sprite();
    // A class linked to a symbol of the art names it here; code that makes the class with
    // rt::make gets the symbol's children too.
    explicit Sprite(const String& linkage);
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return buttonMode_; }
    const Graphics* ownGraphics() const override { return &graphics_; }
    Rectangle contentBounds() const override { return graphics_.bounds(); }
    bool hitContent(double lx, double ly) const override { return graphics_.hit(lx, ly); }

private:
    Graphics graphics_{this};
    bool buttonMode_ = false;
};

}  // namespace rt
