// BitmapData.draw lives with the renderer it uses.
#include <cairo.h>
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/Renderer.h"

namespace rt {

// Wraps the bitmap's own pixel buffer in a cairo surface, so the renderer draws straight into it.
// A null matrix draws with the identity.
void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, bool smoothing) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                                            CAIRO_FORMAT_ARGB32, width_, height_, stride());
    cairo_t* cr = cairo_create(s);
    render::draw(cr, source, matrix ? *matrix : Matrix(), smoothing);
    cairo_destroy(cr);
    // Flushed so cairo's pending writes reach pixels_ before the surface is released.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    DisplayObject::invalidate();
}

}  // namespace rt
