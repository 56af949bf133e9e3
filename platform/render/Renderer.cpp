#include "platform/render/Renderer.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/render/Reach.h"
#include "platform/text/FreeTypeFontProvider.h"
#include "platform/text/TextField.h"

namespace rt::render {

namespace {

void setMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

bool invertible(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

void setColor(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

// Cairo faces over the installed-font faces, one per face and made-up style; they live as long
// as the process, like the faces they read.
cairo_font_face_t* cairoFace(FT_FaceRec_* face, bool bold, bool italic) {
    static std::map<std::tuple<FT_FaceRec_*, bool, bool>, cairo_font_face_t*> faces;
    auto key = std::make_tuple(face, bold, italic);
    auto it = faces.find(key);
    if (it != faces.end()) {
        // A face that once failed (cairo keeps the error in it for good) is made anew.
        if (cairo_font_face_status(it->second) == CAIRO_STATUS_SUCCESS) return it->second;
        cairo_font_face_destroy(it->second);
        faces.erase(it);
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    unsigned synth = (bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
    if (synth) cairo_ft_font_face_set_synthesize(cf, synth);
    faces.emplace(key, cf);
    return cf;
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double ew, double eh) {
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    double rx = std::min(std::fabs(ew) / 2, w / 2), ry = std::min(std::fabs(eh > 0 ? eh : ew) / 2, h / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    const double k = 0.5522847498;
    cairo_move_to(cr, x + rx, y);
    cairo_line_to(cr, x + w - rx, y);
    cairo_curve_to(cr, x + w - rx + k * rx, y, x + w, y + ry - k * ry, x + w, y + ry);
    cairo_line_to(cr, x + w, y + h - ry);
    cairo_curve_to(cr, x + w, y + h - ry + k * ry, x + w - rx + k * rx, y + h, x + w - rx, y + h);
    cairo_line_to(cr, x + rx, y + h);
    cairo_curve_to(cr, x + rx - k * rx, y + h, x, y + h - ry + k * ry, x, y + h - ry);
    cairo_line_to(cr, x, y + ry);
    cairo_curve_to(cr, x, y + ry - k * ry, x + rx - k * rx, y, x + rx, y);
    cairo_close_path(cr);
}

void shapePath(cairo_t* cr, const GraphicsShape& s) {
    switch (s.kind) {
        case GraphicsShape::Rect:
            cairo_rectangle(cr, s.x, s.y, s.width, s.height);
            break;
        case GraphicsShape::RoundRect:
            roundRectPath(cr, s.x, s.y, s.width, s.height, s.ellipseW, s.ellipseH);
            break;
        case GraphicsShape::Ellipse:
            if (s.width != 0 && s.height != 0) {
                cairo_save(cr);
                cairo_translate(cr, s.x + s.width / 2, s.y + s.height / 2);
                cairo_scale(cr, s.width / 2, s.height / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            }
            break;
        case GraphicsShape::Path:
            if (!s.points.empty()) {
                cairo_move_to(cr, s.points[0].x, s.points[0].y);
                for (size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].x, s.points[i].y);
                cairo_close_path(cr);
            }
            break;
    }
}

// An axis-aligned area in the drawing's device space (the units of the context it draws into).
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    static Box of(const Rectangle& r) { return Box{r.x, r.y, r.right(), r.bottom()}; }
};

// Draws a bitmap through the current matrix. `outline` makes the path that the bitmap fills (its
// rectangle when there is none); false from it draws nothing.
void fillBitmap(cairo_t* cr, const BitmapData& d, cairo_filter_t filter, double alpha,
                const std::function<bool()>& outline = nullptr) {
    if (d.box().empty()) return;  // fully transparent
    // The whole bitmap, as it reads, also where only a part is kept: cairo then samples the
    // very same pixels at the very same places. Up to a few megabytes are kept at hand.
    thread_local std::vector<uint32_t> scratch;
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(d.pixels(scratch))),
                                            CAIRO_FORMAT_ARGB32, d.width(), d.height(), d.width() * 4);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Edge pixels repeat outward under the filter: a smoothed bitmap keeps a hard edge (the
    // fill below ends it), and pixman's fast scaling paths apply.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    bool shown = true;
    if (outline)
        shown = outline();
    else
        cairo_rectangle(cr, 0, 0, d.width(), d.height());
    if (shown && alpha < 1) {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    } else if (shown) {
        cairo_fill(cr);
    }
    cairo_surface_destroy(s);
    constexpr size_t kScratchKept = 1u << 20;  // pixels
    if (scratch.size() > kScratchKept) scratch = std::vector<uint32_t>();
}

const cairo_font_options_t* fontOptions() {
    static cairo_font_options_t* fo = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return fo;
}

// One display object as a drawing sees it, in drawing order: only those that reach the drawable
// area, and none that is hidden.
struct PaintNode {
    const DisplayObject* o = nullptr;
    Matrix m;            // its transform to the device
    Box bounds;          // the device area of it and all below it
    Box area;            // the part of that (with room for antialiasing) within the clip
    int end = 0;         // the index just past its subtree
    bool plain = false;  // neither it nor anything above it has alpha or a mask
};

class Painter {
public:
    Painter(cairo_t* cr, const DisplayObject& root, const Matrix& device, bool smoothing)
        : cr_(cr), device_(device), smoothing_(smoothing) {
        rootFromStage_ = root.concatenatedMatrix().inverted();
        cairo_set_font_options(cr_, fontOptions());
        cairo_clip_extents(cr_, &clip_.x0, &clip_.y0, &clip_.x1, &clip_.y1);
    }

    // Lays out the tree once for this drawing: every object that can show, its transform and the
    // device area of it and all below it, in drawing order. Then finds the last object that hides
    // the whole drawable area: everything drawn before it is skipped (full-screen layers stacked
    // in the art, the landscape under an opaque page card, cost nothing).
    void prepare(const DisplayObject& root) {
        nodes_.clear();
        layout(root, device_, true, true);
        cover_ = -1;
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
            if (nodes_[i].plain && hidesClip(nodes_[i])) cover_ = i;
    }

    bool hasCover() const { return cover_ >= 0; }

    void draw() {
        if (!nodes_.empty()) object(0);
    }

private:
    // Adds o and what is below it, unless all of it lies outside the drawable area (then none of
    // it costs anything more): the kept bounds of an object are those of everything below it.
    void layout(const DisplayObject& o, const Matrix& m, bool isRoot, bool plain) {
        const Rectangle& own = o.localBounds();
        if (!(own.width > 0 || own.height > 0)) return;
        const Box bounds = Box::of(m.transformRect(own));
        const double pad = 2;  // antialiasing and hairlines reach a little past the bounds
        const Box area{std::max(bounds.x0 - pad, clip_.x0), std::max(bounds.y0 - pad, clip_.y0),
                       std::min(bounds.x1 + pad, clip_.x1), std::min(bounds.y1 + pad, clip_.y1)};
        if (area.empty()) return;
        const int me = static_cast<int>(nodes_.size());
        nodes_.push_back(PaintNode{});
        plain = plain && (isRoot || (o.alpha() >= 1 && !o.mask()));
        if (o.isContainer())
            for (const auto& child : static_cast<const DisplayObjectContainer&>(o).children()) {
                // Hidden, see-through and mask objects draw nothing, nor does anything below them.
                if (!child->visible() || child->isMask() || !(child->alpha() > 0)) continue;
                layout(*child, child->localMatrix().concat(m), false, plain);
            }
        PaintNode& n = nodes_[me];
        n.o = &o;
        n.m = m;
        n.bounds = bounds;
        // Groups for alpha and masks cover only the object's own area.
        n.area = area;
        n.plain = plain;
        n.end = static_cast<int>(nodes_.size());
    }

    void object(int i) {
        const PaintNode& n = nodes_[i];
        if (n.end <= cover_) return;  // all of it lies under the cover
        const DisplayObject& o = *n.o;
        bool isRoot = i == 0;
        bool covered = i < cover_;
        double alpha = isRoot ? 1 : std::min(o.alpha(), 1.0);
        const DisplayObject* mask = isRoot ? nullptr : o.mask();
        // One drawing operation needs no group: its alpha goes straight into the operation.
        double folded = 1;
        if (alpha < 1 && !mask && singleOperation(o)) {
            folded = alpha;
            alpha = 1;
        }
        bool grouped = mask || alpha < 1;
        if (grouped) {
            cairo_save(cr_);
            cairo_rectangle(cr_, std::floor(n.area.x0), std::floor(n.area.y0),
                            std::ceil(n.area.x1) - std::floor(n.area.x0), std::ceil(n.area.y1) - std::floor(n.area.y0));
            cairo_clip(cr_);
        }
        if (mask) cairo_push_group(cr_);
        if (alpha < 1) cairo_push_group(cr_);

        if (!covered) content(o, n.m, false, folded);
        for (int j = i + 1; j < n.end; j = nodes_[j].end) object(j);

        if (alpha < 1) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
        if (mask) {
            cairo_pattern_t* shown = cairo_pop_group(cr_);
            cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
            maskShape(*mask, deviceMatrix(*mask));
            cairo_pattern_t* maskArea = cairo_pop_group(cr_);
            cairo_set_source(cr_, shown);
            cairo_mask(cr_, maskArea);
            cairo_pattern_destroy(maskArea);
            cairo_pattern_destroy(shown);
        }
        if (grouped) cairo_restore(cr_);
    }

    // Whether the object draws something opaque over every pixel of the drawable area.
    bool hidesClip(const PaintNode& n) const {
        const Matrix& m = n.m;
        if (std::fabs(m.b) > 1e-12 || std::fabs(m.c) > 1e-12) return false;
        auto covers = [&](double x, double y, double w, double h) {
            if (!(w > 0) || !(h > 0)) return false;
            Rectangle d = m.transformRect(Rectangle(x, y, w, h));
            return d.x <= clip_.x0 - 1 && d.y <= clip_.y0 - 1 && d.right() >= clip_.x1 + 1 &&
                   d.bottom() >= clip_.y1 + 1;
        };
        const DisplayObject& o = *n.o;
        if (const Graphics* g = o.ownGraphics()) {
            for (const GraphicsShape& s : g->shapes()) {
                if (!s.filled || s.fillAlpha < 1) continue;
                double x = std::min(s.x, s.x + s.width), y = std::min(s.y, s.y + s.height);
                double w = std::fabs(s.width), h = std::fabs(s.height);
                if (s.kind == GraphicsShape::Rect && covers(x, y, w, h)) return true;
                if (s.kind == GraphicsShape::RoundRect) {
                    // Inside its corners a rounded rectangle is two plain ones, across and down.
                    double rx = std::min(std::fabs(s.ellipseW) / 2, w / 2);
                    double ry = std::min(std::fabs(s.ellipseH > 0 ? s.ellipseH : s.ellipseW) / 2, h / 2);
                    if (rx <= 0 || ry <= 0) rx = ry = 0;
                    if (covers(x + rx, y, w - 2 * rx, h) || covers(x, y + ry, w, h - 2 * ry)) return true;
                }
            }
            return false;
        }
        if (auto* b = dynamic_cast<const Bitmap*>(&o)) {
            const auto& d = b->bitmapData();
            return d && covers(0, 0, d->width(), d->height()) && opaque(*d);
        }
        return false;
    }

    // Small bitmaps are looked at; large ones count as opaque only when made opaque.
    static bool opaque(const BitmapData& d) {
        if (!d.transparent()) return true;
        const BitmapData::Box& box = d.box();
        const long n = static_cast<long>(box.width) * box.height;
        if (box.width != d.width() || box.height != d.height() || n > 65536) return false;
        thread_local std::vector<uint32_t> scratch;
        const uint32_t* p = d.pixels(scratch);
        for (long i = 0; i < n; ++i)
            if ((p[i] >> 24) != 0xFF) return false;
        return true;
    }

    // Where an object anywhere in the tree lands on the device (masks need not be children of
    // what they mask).
    Matrix deviceMatrix(const DisplayObject& o) const {
        return o.concatenatedMatrix().concat(rootFromStage_).concat(device_);
    }

    void maskShape(const DisplayObject& o, const Matrix& m) {
        content(o, m, true);
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
            for (const auto& child : c->children()) maskShape(*child, child->localMatrix().concat(m));
    }

    // Whether everything the object shows is drawn by one fill or one paint.
    static bool singleOperation(const DisplayObject& o) {
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o); c && !c->children().empty()) return false;
        if (const Graphics* g = o.ownGraphics()) return g->shapes().size() == 1 && !g->shapes()[0].line;
        return dynamic_cast<const Bitmap*>(&o) != nullptr;
    }

    void content(const DisplayObject& o, const Matrix& m, bool asMask, double alpha = 1) {
        if (!invertible(m)) return;
        if (const Graphics* g = o.ownGraphics())
            graphics(*g, m, asMask, alpha);
        else if (auto* bm = dynamic_cast<const Bitmap*>(&o))
            bitmap(*bm, m, asMask ? 1 : alpha);
        else if (auto* tf = dynamic_cast<const TextField*>(&o))
            text(*tf, m, asMask);
    }

    // Whether a shape may touch the drawable area (with room for antialiasing, hairlines and the
    // corners of its outline).
    bool reaches(const GraphicsShape& s, const Matrix& m) const {
        if (s.kind == GraphicsShape::Path && s.points.empty()) return false;
        Box d = shapeBox(s, m);
        const double pad = 2;
        return d.x0 - pad < clip_.x1 && d.x1 + pad > clip_.x0 && d.y0 - pad < clip_.y1 && d.y1 + pad > clip_.y0;
    }

    // The device area a shape covers, its outline included.
    static Box shapeBox(const GraphicsShape& s, const Matrix& m) {
        double l, t, r, b;
        if (s.kind == GraphicsShape::Path) {
            if (s.points.empty()) return Box{};
            l = r = s.points[0].x;
            t = b = s.points[0].y;
            for (const Point& p : s.points) {
                l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
            }
        } else {
            l = std::min(s.x, s.x + s.width), t = std::min(s.y, s.y + s.height);
            r = std::max(s.x, s.x + s.width), b = std::max(s.y, s.y + s.height);
        }
        if (s.line) {
            // Mitred corners of a polygon reach up to ten half widths out.
            double h = s.lineWidth * (s.kind == GraphicsShape::Path ? 5 : 1);
            l -= h, t -= h, r += h, b += h;
        }
        return Box::of(m.transformRect(Rectangle(l, t, r - l, b - t)));
    }

    // Makes the outline of a shape that reaches too far for cairo the context's path: cut to the
    // drawable area with `room` around it for the outline's width, in device space, where the
    // context is left (a source set before keeps its own transform). False when nothing of it is
    // left; the context is untouched then.
    bool cutPath(const GraphicsShape& s, const Matrix& m, double room) {
        std::vector<Point> cut =
            cutOutline(s, m, Area{clip_.x0 - room, clip_.y0 - room, clip_.x1 + room, clip_.y1 + room});
        if (cut.empty()) return false;
        cairo_identity_matrix(cr_);
        cairo_move_to(cr_, cut[0].x, cut[0].y);
        for (size_t i = 1; i < cut.size(); ++i) cairo_line_to(cr_, cut[i].x, cut[i].y);
        cairo_close_path(cr_);
        return true;
    }

    void graphics(const Graphics& g, const Matrix& m, bool asMask, double alpha) {
        if (g.empty()) return;
        // The object as a whole reaches the drawable area; with several shapes, each is looked at.
        bool each = g.shapes().size() > 1;
        cairo_save(cr_);
        setMatrix(cr_, m);
        for (const GraphicsShape& s : g.shapes()) {
            // Fills and outlines of alpha 0 draw nothing (in a mask every fill counts).
            bool fill = s.filled && (asMask || s.fillAlpha * alpha > 0);
            bool line = s.line && !asMask && s.lineAlpha * alpha > 0;
            if (!fill && !line) continue;
            if (each && !reaches(s, m)) continue;
            cairo_new_path(cr_);
            Box box = shapeBox(s, m);
            bool far = beyondReach(Area{box.x0, box.y0, box.x1, box.y1});
            // Half the outline's width in device pixels. A far shape's outline is cut where it
            // cannot reach the drawable area (mitred corners reach ten half widths out); one
            // wider than a few hundred thousand pixels is drawn that wide.
            double stretch = largestStretch(m);
            double half = !line ? 0 : s.lineWidth > 0 ? std::min(s.lineWidth * stretch / 2, kReach / 10) : 0.5;
            if (!far)
                shapePath(cr_, s);
            else if (!cutPath(s, m, 10 * half + 2))
                continue;
            if (fill) {
                setColor(cr_, s.fill, asMask ? 1 : s.fillAlpha * alpha);
                if (line)
                    cairo_fill_preserve(cr_);
                else
                    cairo_fill(cr_);
            }
            if (line) {
                setColor(cr_, *s.line, s.lineAlpha * alpha);
                if (s.lineWidth > 0) {
                    cairo_set_line_width(cr_, far ? 2 * half : s.lineWidth);
                } else {
                    // A hairline: one device pixel whatever the scale.
                    double ux = 1, uy = 0;
                    cairo_device_to_user_distance(cr_, &ux, &uy);
                    cairo_set_line_width(cr_, std::hypot(ux, uy));
                }
                cairo_stroke(cr_);
            }
            if (far) setMatrix(cr_, m);
        }
        cairo_new_path(cr_);
        cairo_restore(cr_);
    }

    void bitmap(const Bitmap& b, const Matrix& m, double alpha) {
        const auto& data = b.bitmapData();
        if (!data || data->width() <= 0 || data->height() <= 0) return;
        cairo_filter_t filter = (b.smoothing() || smoothing_) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST;
        cairo_save(cr_);
        setMatrix(cr_, m);
        GraphicsShape r;
        r.width = data->width(), r.height = data->height();
        Box box = shapeBox(r, m);
        if (largestStretch(m) > kMaxPatternStretch)
            pixelByPixel(*data, m, alpha);
        else if (beyondReach(Area{box.x0, box.y0, box.x1, box.y1}))
            fillBitmap(cr_, *data, filter, alpha, [&] { return cutPath(r, m, 2); });
        else
            fillBitmap(cr_, *data, filter, alpha);
        cairo_restore(cr_);
    }

    // A bitmap stretched so far that the drawable area shows at most a few of its pixels (cairo's
    // image patterns hold their transforms in fixed point and fail far short of such stretches):
    // each of those pixels is filled with its colour, nearest-neighbour.
    void pixelByPixel(const BitmapData& d, const Matrix& m, double alpha) {
        Matrix back = m.inverted();
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (Point p : {Point(clip_.x0, clip_.y0), Point(clip_.x1, clip_.y0), Point(clip_.x0, clip_.y1),
                        Point(clip_.x1, clip_.y1)}) {
            Point q = back.transformPoint(p);
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        if (!(x1 >= 0 && y1 >= 0 && x0 < d.width() && y0 < d.height())) return;
        int i0 = static_cast<int>(std::max(0.0, std::floor(x0))), j0 = static_cast<int>(std::max(0.0, std::floor(y0)));
        int i1 = static_cast<int>(std::min(d.width() - 1.0, std::floor(x1)));
        int j1 = static_cast<int>(std::min(d.height() - 1.0, std::floor(y1)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                GraphicsShape px;
                px.x = i, px.y = j, px.width = 1, px.height = 1;
                cairo_new_path(cr_);
                if (!cutPath(px, m, 2)) continue;
                uint32_t argb = d.getPixel32(i, j);
                setColor(cr_, argb & 0xFFFFFF, (argb >> 24) / 255.0 * alpha);
                cairo_fill(cr_);
            }
    }

    // Makes the context draw glyphs of `ft` at `size` (through m) and keeps only the glyphs that
    // can touch the drawable area; false when none are left, when they would be larger on the
    // target than kMaxEm, or when the font cannot be made at that size (the context stays fit
    // for what follows, and the face is made anew the next time).
    bool useFont(FT_FaceRec_* ft, bool bold, bool italic, double size, const Matrix& m) {
        double sx = 1, sy = 1;
        cairo_surface_get_device_scale(cairo_get_group_target(cr_), &sx, &sy);
        double em = size * largestStretch(m);
        if (!(em * std::max(sx, sy) <= kMaxEm)) return false;
        auto off = [&](const cairo_glyph_t& g) {
            Point p = m.transformPoint(Point(g.x, g.y));
            return !(p.x > clip_.x0 - 2 * em && p.x < clip_.x1 + 2 * em && p.y > clip_.y0 - 2 * em &&
                     p.y < clip_.y1 + 2 * em);
        };
        glyphs_.erase(std::remove_if(glyphs_.begin(), glyphs_.end(), off), glyphs_.end());
        if (glyphs_.empty()) return false;
        // The font cairo itself would make for the context (its matrix with the target's scale,
        // the target's options under ours), made here so that a failure stays out of the context.
        cairo_font_face_t* cf = cairoFace(ft, bold, italic);
        cairo_matrix_t fontMatrix, ctm;
        cairo_matrix_init_scale(&fontMatrix, size, size);
        cairo_matrix_init(&ctm, m.a * sx, m.b * sy, m.c * sx, m.d * sy, m.tx * sx, m.ty * sy);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_surface_get_font_options(cairo_get_group_target(cr_), options);
        cairo_font_options_merge(options, fontOptions());
        cairo_scaled_font_t* font = cairo_scaled_font_create(cf, &fontMatrix, &ctm, options);
        cairo_font_options_destroy(options);
        bool ok = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
        if (ok) cairo_set_scaled_font(cr_, font);
        cairo_scaled_font_destroy(font);
        return ok;
    }

    // Fills, clips to or strokes (`op`) a rectangle of the space of m, which is the context's
    // matrix before and after. One that reaches too far for cairo is cut to the drawable area
    // first, with room for an outline `lineWidth` wide.
    void rectangle(double x, double y, double w, double h, const Matrix& m, double lineWidth, void (*op)(cairo_t*)) {
        GraphicsShape r;
        r.x = x, r.y = y, r.width = w, r.height = h;
        Box box = shapeBox(r, m);
        if (!beyondReach(Area{box.x0, box.y0, box.x1, box.y1})) {
            cairo_rectangle(cr_, x, y, w, h);
            op(cr_);
            return;
        }
        double half = std::min(lineWidth * largestStretch(m) / 2, kReach / 10);
        cairo_new_path(cr_);
        if (cutPath(r, m, 10 * half + 2)) cairo_set_line_width(cr_, 2 * half);
        op(cr_);  // with no path left, a fill or a stroke draws nothing and a clip hides all
        setMatrix(cr_, m);
    }

    void text(const TextField& tf, const Matrix& m, bool asMask) {
        double w = tf.boxWidth(), h = tf.boxHeight();
        cairo_save(cr_);
        setMatrix(cr_, m);
        if (tf.background() && !asMask) {
            setColor(cr_, tf.backgroundColor(), 1);
            rectangle(0, 0, w, h, m, 0, cairo_fill);
        }
        // The glyphs are clipped to the box; the border after them is not (a clip of the caller's
        // stays in force throughout).
        cairo_save(cr_);
        rectangle(0, 0, w, h, m, 0, cairo_clip);

        const TextLayout& layout = tf.layout();
        const TextModel& model = tf.model();
        const String& t = model.text();
        const auto& runs = model.runs();
        auto& fonts = *FreeTypeFontProvider::shared();
        size_t runIndex = 0;
        uint32_t runStart = 0;
        for (const TextLine& line : layout.lines()) {
            if (line.y >= h) break;
            double x = line.x;
            double baseline = line.y + line.ascent;
            uint32_t i = line.start;
            while (i < line.end && !runs.empty()) {
                while (runIndex + 1 < runs.size() && runStart + runs[runIndex].length <= i) {
                    runStart += runs[runIndex].length;
                    ++runIndex;
                }
                uint32_t segEnd = std::min<uint32_t>(line.end, runStart + runs[runIndex].length);
                const CharFormat& f = model.format(runs[runIndex].format);
                const FontMetrics& fm = layout.metrics(f);
                const auto& face = fonts.face(f.font, f.bold, f.italic);
                double segX = x, inkEnd = x;
                FT_FaceRec_* current = nullptr;
                glyphs_.clear();
                auto flush = [&] {
                    if (!glyphs_.empty() && current &&
                        useFont(current, face.syntheticBold(), face.syntheticItalic(), f.size, m)) {
                        setColor(cr_, f.color, 1);
                        cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
                    }
                    glyphs_.clear();
                };
                while (i < segEnd) {
                    char16_t c = t[i];
                    char32_t cp = c;
                    uint32_t len = 1;
                    if (c >= 0xD800 && c < 0xDC00 && i + 1 < segEnd && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
                        cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00);
                        len = 2;
                    }
                    i += len;
                    if (TextModel::isBreak(c)) continue;
                    double adv = fm.advance(cp);
                    if (c != u' ' && c != u'\t') {
                        auto g = face.glyph(cp);
                        if (g.face) {
                            if (g.face != current) {
                                flush();
                                current = g.face;
                            }
                            glyphs_.push_back(cairo_glyph_t{g.index, x, baseline});
                        }
                        inkEnd = x + adv;
                    }
                    x += adv;
                }
                flush();
                if (f.underline && inkEnd > segX && !asMask) {
                    double thick = std::max(1.0, f.size / 16);
                    setColor(cr_, f.color, 1);
                    rectangle(segX, baseline + f.size * 0.12, inkEnd - segX, thick, m, 0, cairo_fill);
                }
            }
        }
        cairo_restore(cr_);
        if (tf.border() && !asMask) {
            setColor(cr_, tf.borderColor(), 1);
            cairo_set_line_width(cr_, 1);
            rectangle(0.5, 0.5, std::max(0.0, w - 1), std::max(0.0, h - 1), m, 1, cairo_stroke);
        }
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    Matrix device_;
    Matrix rootFromStage_;
    bool smoothing_;
    Box clip_;  // the drawable area, in device space
    std::vector<PaintNode> nodes_;
    int cover_ = -1;
    std::vector<cairo_glyph_t> glyphs_;
};

}  // namespace

namespace {
// Draws root over a ground colour, which is left out when an opaque layer hides it anyway.
void drawOver(cairo_t* cr, const DisplayObject& root, const Matrix& device, bool smoothing,
              const uint32_t* groundArgb) {
    cairo_save(cr);
    // Whatever transform the caller's context holds applies on top of `device`.
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    Matrix full = device.concat(Matrix(base.xx, base.yx, base.xy, base.yy, base.x0, base.y0));
    cairo_identity_matrix(cr);
    Painter painter(cr, root, full, smoothing);
    painter.prepare(root);
    if (groundArgb && !painter.hasCover()) {
        uint32_t g = *groundArgb;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, ((g >> 16) & 0xFF) / 255.0, ((g >> 8) & 0xFF) / 255.0, (g & 0xFF) / 255.0,
                              (g >> 24) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    painter.draw();
    cairo_restore(cr);
}
}  // namespace

void draw(_cairo* cr, const DisplayObject& root, const Matrix& device, bool smoothing) {
    if (cr) drawOver(cr, root, device, smoothing, nullptr);
}

namespace {
void drawIntoPixels(uint32_t* pixels, int width, int height, const DisplayObject& source, const Matrix& matrix,
                    bool smoothing) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                             CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(s);
    draw(cr, source, matrix, smoothing);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
}
// Bitmaps are drawn into by this renderer whenever it is in the program. The build links the
// renderer whole (CMakeLists.txt), so this file is never left out of a program that draws into
// bitmaps without calling the renderer itself.
const bool kDrawsBitmaps = (BitmapData::setDrawer(&drawIntoPixels), true);
}  // namespace

void drawOnGround(_cairo* cr, const DisplayObject& root, const Matrix& device, uint32_t groundArgb) {
    if (cr) drawOver(cr, root, device, false, &groundArgb);
}

void renderObject(Image& img, const DisplayObject& root, int width, int height, const Matrix& device,
                  uint32_t backgroundArgb, bool smoothing) {
    width = std::max(0, width);
    height = std::max(0, height);
    img.width = width;
    img.height = height;
    // Every pixel is painted below (by the ground or by a layer that hides it).
    img.pixels.resize(static_cast<size_t>(width) * height);
    if (width == 0 || height == 0) return;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, img.width, img.height, img.stride());
    cairo_t* cr = cairo_create(s);
    drawOver(cr, root, device, smoothing, &backgroundArgb);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
}

Image renderObject(const DisplayObject& root, int width, int height, const Matrix& device, uint32_t backgroundArgb,
                   bool smoothing) {
    Image img;
    renderObject(img, root, width, height, device, backgroundArgb, smoothing);
    return img;
}

void renderStage(Image& into, const Stage& stage, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    int w = static_cast<int>(std::lround(stage.stageWidth() * scale));
    int h = static_cast<int>(std::lround(stage.stageHeight() * scale));
    renderObject(into, stage, w, h, Matrix::scaling(scale, scale), 0xFFFFFFFF);
}

Image renderStage(const Stage& stage, double scale) {
    Image img;
    renderStage(img, stage, scale);
    return img;
}

}  // namespace rt::render
