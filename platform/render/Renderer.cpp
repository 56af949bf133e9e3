#include "platform/render/Renderer.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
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
    if (it != faces.end()) return it->second;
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
        case GraphicsShape::Rect: cairo_rectangle(cr, s.x, s.y, s.width, s.height); break;
        case GraphicsShape::RoundRect: roundRectPath(cr, s.x, s.y, s.width, s.height, s.ellipseW, s.ellipseH); break;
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

class Painter {
public:
    Painter(cairo_t* cr, const DisplayObject& root, const Matrix& device, bool smoothing)
        : cr_(cr), device_(device), smoothing_(smoothing) {
        rootFromStage_ = root.concatenatedMatrix().inverted();
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr_, fo);
        cairo_font_options_destroy(fo);
        cairo_clip_extents(cr_, &clipX0_, &clipY0_, &clipX1_, &clipY1_);
    }

    // Everything drawn under an opaque rectangle that covers the whole picture is skipped:
    // full-screen layers stacked in the art (a backdrop under an intro) cost nothing.
    void findCover(const DisplayObject& root, const Matrix& m) {
        ordinal_ = 0;
        cover_ = -1;
        ends_.clear();
        scan(root, m, true, true);
        ordinal_ = 0;
    }

    bool hasCover() const { return cover_ >= 0; }

    void object(const DisplayObject& o, const Matrix& m, bool isRoot) {
        double x0, y0, x1, y1;
        if (!shown(o, m, isRoot, x0, y0, x1, y1)) return;
        int me = ordinal_++;
        if (me < static_cast<int>(ends_.size()) && ends_[me] <= cover_) {
            ordinal_ = ends_[me];  // all of it lies under the cover
            return;
        }
        bool covered = me < cover_;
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
            cairo_rectangle(cr_, std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0),
                            std::ceil(y1) - std::floor(y0));
            cairo_clip(cr_);
        }
        if (mask) cairo_push_group(cr_);
        if (alpha < 1) cairo_push_group(cr_);

        if (!covered) content(o, m, false, folded);
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
            for (const auto& child : c->children()) object(*child, child->localMatrix().concat(m), false);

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

private:
    // Whether o shows at all, and the device area it may touch.
    bool shown(const DisplayObject& o, const Matrix& m, bool isRoot, double& x0, double& y0, double& x1,
               double& y1) const {
        if (!isRoot && (!o.visible() || o.isMask())) return false;
        if (!isRoot && !(o.alpha() > 0)) return false;
        // What lies wholly outside the picture is not drawn at all; groups for alpha and masks
        // cover only the object's own area.
        Rectangle local = o.getBounds(&o);
        if (local.width <= 0 && local.height <= 0) return false;
        Rectangle area = m.transformRect(local);
        const double pad = 2;  // antialiasing and hairlines reach a little past the bounds
        x0 = std::max(area.x - pad, clipX0_);
        y0 = std::max(area.y - pad, clipY0_);
        x1 = std::min(area.right() + pad, clipX1_);
        y1 = std::min(area.bottom() + pad, clipY1_);
        return x0 < x1 && y0 < y1;
    }

    // Numbers the shown objects in drawing order (as object() does) and keeps the last one
    // that hides the whole picture; `plain` is false under alpha or a mask.
    void scan(const DisplayObject& o, const Matrix& m, bool isRoot, bool plain) {
        double x0, y0, x1, y1;
        if (!shown(o, m, isRoot, x0, y0, x1, y1)) return;
        int me = ordinal_++;
        ends_.push_back(0);
        plain = plain && (isRoot || (o.alpha() >= 1 && !o.mask()));
        if (plain && coversPicture(o, m)) cover_ = me;
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
            for (const auto& child : c->children()) scan(*child, child->localMatrix().concat(m), false, plain);
        ends_[me] = ordinal_;
    }

    bool coversPicture(const DisplayObject& o, const Matrix& m) const {
        if (std::fabs(m.b) > 1e-12 || std::fabs(m.c) > 1e-12) return false;
        auto covers = [&](const Rectangle& r) {
            Rectangle d = m.transformRect(r);
            return d.x <= clipX0_ - 1 && d.y <= clipY0_ - 1 && d.right() >= clipX1_ + 1 && d.bottom() >= clipY1_ + 1;
        };
        const Graphics* g = nullptr;
        if (auto* sp = dynamic_cast<const Sprite*>(&o)) g = &sp->graphics();
        else if (auto* sh = dynamic_cast<const Shape*>(&o)) g = &sh->graphics();
        if (g) {
            for (const GraphicsShape& s : g->shapes())
                if (s.kind == GraphicsShape::Rect && s.filled && s.fillAlpha >= 1 &&
                    covers(Rectangle(std::min(s.x, s.x + s.width), std::min(s.y, s.y + s.height), std::fabs(s.width),
                                     std::fabs(s.height))))
                    return true;
            return false;
        }
        if (auto* b = dynamic_cast<const Bitmap*>(&o)) {
            const auto& d = b->bitmapData();
            return d && opaque(*d) && covers(Rectangle(0, 0, d->width(), d->height()));
        }
        return false;
    }

    // Small bitmaps are looked at; large ones count as opaque only when made opaque.
    static bool opaque(const BitmapData& d) {
        if (!d.transparent()) return true;
        long n = static_cast<long>(d.width()) * d.height();
        if (n > 65536) return false;
        const uint32_t* p = d.data();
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
        const Graphics* g = nullptr;
        if (auto* sp = dynamic_cast<const Sprite*>(&o)) g = &sp->graphics();
        else if (auto* sh = dynamic_cast<const Shape*>(&o)) g = &sh->graphics();
        if (g) return g->shapes().size() == 1 && !g->shapes()[0].line;
        return dynamic_cast<const Bitmap*>(&o) != nullptr;
    }

    void content(const DisplayObject& o, const Matrix& m, bool asMask, double alpha = 1) {
        if (!invertible(m)) return;
        if (auto* sp = dynamic_cast<const Sprite*>(&o)) graphics(sp->graphics(), m, asMask, alpha);
        else if (auto* sh = dynamic_cast<const Shape*>(&o)) graphics(sh->graphics(), m, asMask, alpha);
        else if (auto* bm = dynamic_cast<const Bitmap*>(&o)) bitmap(*bm, m, asMask ? 1 : alpha);
        else if (auto* tf = dynamic_cast<const TextField*>(&o)) text(*tf, m, asMask);
    }

    void graphics(const Graphics& g, const Matrix& m, bool asMask, double alpha) {
        if (g.empty()) return;
        cairo_save(cr_);
        setMatrix(cr_, m);
        for (const GraphicsShape& s : g.shapes()) {
            cairo_new_path(cr_);
            shapePath(cr_, s);
            if (s.filled) {
                setColor(cr_, s.fill, asMask ? 1 : s.fillAlpha * alpha);
                if (s.line && !asMask) cairo_fill_preserve(cr_);
                else cairo_fill(cr_);
            }
            if (s.line && !asMask) {
                if (!s.filled) {
                    cairo_new_path(cr_);
                    shapePath(cr_, s);
                }
                setColor(cr_, *s.line, s.lineAlpha * alpha);
                if (s.lineWidth > 0) {
                    cairo_set_line_width(cr_, s.lineWidth);
                } else {
                    // A hairline: one device pixel whatever the scale.
                    double ux = 1, uy = 0;
                    cairo_device_to_user_distance(cr_, &ux, &uy);
                    cairo_set_line_width(cr_, std::hypot(ux, uy));
                }
                cairo_stroke(cr_);
            }
        }
        cairo_new_path(cr_);
        cairo_restore(cr_);
    }

    void bitmap(const Bitmap& b, const Matrix& m, double alpha) {
        const auto& data = b.bitmapData();
        if (!data || data->width() <= 0 || data->height() <= 0) return;
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(data->data())), CAIRO_FORMAT_ARGB32, data->width(),
            data->height(), data->stride());
        cairo_save(cr_);
        setMatrix(cr_, m);
        cairo_set_source_surface(cr_, s, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_),
                                 (b.smoothing() || smoothing_) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        // Edge pixels repeat outward under the filter: a smoothed bitmap keeps a hard edge (the
        // fill below ends it), and pixman's fast scaling paths apply.
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr_, 0, 0, data->width(), data->height());
        if (alpha < 1) {
            cairo_clip(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        } else {
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
        cairo_surface_destroy(s);
    }

    void text(const TextField& tf, const Matrix& m, bool asMask) {
        double w = tf.boxWidth(), h = tf.boxHeight();
        cairo_save(cr_);
        setMatrix(cr_, m);
        if (tf.background() && !asMask) {
            cairo_rectangle(cr_, 0, 0, w, h);
            setColor(cr_, tf.backgroundColor(), 1);
            cairo_fill(cr_);
        }
        cairo_rectangle(cr_, 0, 0, w, h);
        cairo_clip(cr_);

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
                    if (glyphs_.empty() || !current) return;
                    cairo_set_font_face(cr_, cairoFace(current, face.syntheticBold(), face.syntheticItalic()));
                    cairo_set_font_size(cr_, f.size);
                    setColor(cr_, f.color, 1);
                    cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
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
                    cairo_rectangle(cr_, segX, baseline + f.size * 0.12, inkEnd - segX, thick);
                    setColor(cr_, f.color, 1);
                    cairo_fill(cr_);
                }
            }
        }
        cairo_reset_clip(cr_);
        if (tf.border() && !asMask) {
            cairo_rectangle(cr_, 0.5, 0.5, std::max(0.0, w - 1), std::max(0.0, h - 1));
            setColor(cr_, tf.borderColor(), 1);
            cairo_set_line_width(cr_, 1);
            cairo_stroke(cr_);
        }
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    Matrix device_;
    Matrix rootFromStage_;
    bool smoothing_;
    double clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;  // the drawable area, in device pixels
    int ordinal_ = 0, cover_ = -1;
    std::vector<int> ends_;  // per shown object: the ordinal just past its subtree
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
    painter.findCover(root, full);
    if (groundArgb && !painter.hasCover()) {
        uint32_t g = *groundArgb;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, ((g >> 16) & 0xFF) / 255.0, ((g >> 8) & 0xFF) / 255.0, (g & 0xFF) / 255.0,
                              (g >> 24) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    painter.object(root, full, true);
    cairo_restore(cr);
}
}  // namespace

void draw(_cairo* cr, const DisplayObject& root, const Matrix& device, bool smoothing) {
    if (cr) drawOver(cr, root, device, smoothing, nullptr);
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
