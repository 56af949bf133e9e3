#pragma once
// Draws display objects with cairo. The renderer only reads the tree. What is drawn: the
// vector shapes of Shapes and Sprites, Bitmaps (nearest-neighbour unless smoothed), text fields
// (background, glyphs of the same fonts the fields measure with, colour, alignment, underline,
// border; clipped to the box), transforms, alpha, `visible`, and masks (a mask shows what it
// masks only under its drawn shapes, whatever their alpha; masks are not drawn themselves).
#include <filesystem>
#include <string>

#include "platform/geom/Geom.h"
#include "platform/render/Image.h"

struct _cairo;

namespace rt {

class DisplayObject;
class Stage;
class BitmapData;

namespace render {

// Draws root and everything below it through `device` (root's own transform, alpha and
// visibility are not applied: root is drawn in its own coordinates). `smoothing` smooths every
// bitmap, as BitmapData.draw asks.
void draw(_cairo* cr, const DisplayObject& root, const Matrix& device, bool smoothing = false);

// The same over a ground colour (unpremultiplied ARGB) that fills the context's clip first; the
// ground is left out when something opaque of root's hides all of the clip anyway.
void drawOnGround(_cairo* cr, const DisplayObject& root, const Matrix& device, uint32_t groundArgb);

// root drawn into a new image of the given size over a background colour (unpremultiplied ARGB).
Image renderObject(const DisplayObject& root, int width, int height, const Matrix& device,
                   uint32_t backgroundArgb = 0xFFFFFFFF, bool smoothing = false);

// The same into an image that is kept from frame to frame (its storage is reused when the size
// stays the same).
void renderObject(Image& into, const DisplayObject& root, int width, int height, const Matrix& device,
                  uint32_t backgroundArgb = 0xFFFFFFFF, bool smoothing = false);

// The authored stage at the given scale (stageWidth x stageHeight times scale), on white.
Image renderStage(const Stage& stage, double scale = 1);
void renderStage(Image& into, const Stage& stage, double scale = 1);

}  // namespace render

// PNG files of rendered images and bitmaps (RGBA, 8 bits). False with a reason on failure.
bool writePng(const render::Image& image, const std::filesystem::path& path, std::string* error = nullptr);
bool writePng(const BitmapData& bitmap, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace rt
