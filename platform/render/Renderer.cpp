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
    }

    void object(const DisplayObject& o, const Matrix& m, bool isRoot) {
        if (!isRoot && (!o.visible() || o.isMask())) return;
        double alpha = isRoot ? 1 : o.alpha();
        if (!(alpha > 0)) return;
        alpha = std::min(alpha, 1.0);
        const DisplayObject* mask = isRoot ? nullptr : o.mask();
        if (mask) cairo_push_group(cr_);
        if (alpha < 1) cairo_push_group(cr_);

        content(o, m, false);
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
            cairo_pattern_t* area = cairo_pop_group(cr_);
            cairo_set_source(cr_, shown);
            cairo_mask(cr_, area);
            cairo_pattern_destroy(area);
            cairo_pattern_destroy(shown);
        }
    }

private:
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

    void content(const DisplayObject& o, const Matrix& m, bool asMask) {
        if (!invertible(m)) return;
        if (auto* sp = dynamic_cast<const Sprite*>(&o)) graphics(sp->graphics(), m, asMask);
        else if (auto* sh = dynamic_cast<const Shape*>(&o)) graphics(sh->graphics(), m, asMask);
        else if (auto* bm = dynamic_cast<const Bitmap*>(&o)) bitmap(*bm, m);
        else if (auto* tf = dynamic_cast<const TextField*>(&o)) text(*tf, m, asMask);
    }

    void graphics(const Graphics& g, const Matrix& m, bool asMask) {
        if (g.empty()) return;
        cairo_save(cr_);
        setMatrix(cr_, m);
        for (const GraphicsShape& s : g.shapes()) {
            cairo_new_path(cr_);
            shapePath(cr_, s);
            if (s.filled) {
                setColor(cr_, s.fill, asMask ? 1 : s.fillAlpha);
                if (s.line && !asMask) cairo_fill_preserve(cr_);
                else cairo_fill(cr_);
            }
            if (s.line && !asMask) {
                if (!s.filled) {
                    cairo_new_path(cr_);
                    shapePath(cr_, s);
                }
                setColor(cr_, *s.line, s.lineAlpha);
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

    void bitmap(const Bitmap& b, const Matrix& m) {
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
        cairo_rectangle(cr_, 0, 0, data->width(), data->height());
        cairo_fill(cr_);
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
    std::vector<cairo_glyph_t> glyphs_;
};

}  // namespace

void draw(_cairo* cr, const DisplayObject& root, const Matrix& device, bool smoothing) {
    if (!cr) return;
    cairo_save(cr);
    Painter(cr, root, device, smoothing).object(root, device, true);
    cairo_restore(cr);
}

Image renderObject(const DisplayObject& root, int width, int height, const Matrix& device, uint32_t backgroundArgb,
                   bool smoothing) {
    Image img(width, height, backgroundArgb);
    if (img.width == 0 || img.height == 0) return img;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                                            CAIRO_FORMAT_ARGB32, img.width, img.height, img.stride());
    cairo_t* cr = cairo_create(s);
    draw(cr, root, device, smoothing);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    return img;
}

Image renderStage(const Stage& stage, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    int w = static_cast<int>(std::lround(stage.stageWidth() * scale));
    int h = static_cast<int>(std::lround(stage.stageHeight() * scale));
    return renderObject(stage, w, h, Matrix::scaling(scale, scale), 0xFFFFFFFF);
}

}  // namespace rt::render
