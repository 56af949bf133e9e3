/*
 * Resolves family names to FreeType faces through fontconfig and measures code points with them.
 * face() caches one Face per family and style, filled by build(), which asks locate() for the
 * family and, when it is absent, for the default family. openFile() shares one FreeType face per
 * file and index among all Faces. A Face maps a code point to its primary face's glyph, else to
 * one borrow() finds in another installed font, and remembers the answer. metrics() pairs a Face
 * with a size in a FreeTypeMetrics, whose measures then go through FontMetrics' per-code-point
 * cache.
 */
#include "platform/text/FreeTypeFontProvider.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "platform/core/String.h"
#include "platform/core/Trace.h"
#include "platform/text/CharFormat.h"

namespace rt {

namespace {

class FreeTypeMetrics : public FontMetrics {
public:
    // Ascent and descent are kept per em, so multiplying by the size gives pixels: 0.8 at size 20
    // is 16.
    FreeTypeMetrics(const FreeTypeFontProvider::Face& face, double size)
        : FontMetrics(size, face.ascentPerEm() * size, face.descentPerEm() * size), face_(face) {}

protected:
    double measure(char32_t cp) const override { return face_.advance(face_.glyph(cp), size()); }

private:
    // Points into the provider's faces_ map, whose entries are only released in the destructor,
    // after metrics_.
    const FreeTypeFontProvider::Face& face_;
};

std::string faceKey(const String& family, bool bold, bool italic) {
    // Family Arial, bold, upright gives "Arial|b-"; face() caches Faces under this key.
    return toUtf8(family) + (bold ? "|b" : "|-") + (italic ? "i" : "-");
}

// Family names compare as fontconfig compares them: case and blanks do not count.
bool sameFamily(const std::string& a, const std::string& b) {
    auto squeeze = [](const std::string& s) {
        std::string r;
        for (char c : s) {
            if (c == ' ') continue;
            // Only ASCII capitals are lowered; other bytes, tabs and UTF-8 sequences are compared
            // as they are.
            r.push_back((c >= 'A' && c <= 'Z') ? char(c + 32) : c);
        }
        return r;
    };
    return squeeze(a) == squeeze(b);
}

// The best scalable font for `pat` (what the caller asks, plus the weight and slant) as fontconfig
// picks it; null when there is none. Takes `pat` over.
FcPattern* bestMatch(FcConfig* config, FcPattern* pat, bool bold, bool italic) {
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Scalable fonts only, so advances read in font units can be scaled to any pixel size.
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Configuration substitutions, then defaults, fill in what the pattern leaves open before
    // matching.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    // The pattern is destroyed whatever the result, so callers must not use it afterwards.
    FcPatternDestroy(pat);
    return match;
}

}  // namespace

FreeTypeFontProvider::Glyph FreeTypeFontProvider::Face::glyph(char32_t cp) const {
    // primary_ is null when no font was found or its file could not be read.
    if (primary_) {
        FT_UInt index = FT_Get_Char_Index(primary_, cp);
        if (index != 0) return Glyph{primary_, index};
    }
    auto it = borrowed_.find(cp);
    if (it != borrowed_.end()) return it->second;
    // Reached once per code point the primary face lacks: found or not, the answer is stored in
    // borrowed_ below.
    Glyph g = owner_->borrow(cp, bold_, italic_);
    // Nobody has it: the family's own missing-glyph box.
    if (!g.face) g = Glyph{primary_, 0};
    borrowed_.emplace(cp, g);
    return g;
}

double FreeTypeFontProvider::Face::advance(const Glyph& g, double size) const {
    // No face to read: half the size, 8 px at size 16.
    if (!g.face) return 0.5 * size;
    FT_Fixed units = 0;
    // FT_LOAD_NO_SCALE gives the advance in font units; 1229 units at 2048 per em and size 20 give
    // 1229 * 20 / 2048, about 12.0 px.
    if (FT_Get_Advance(g.face, g.index, FT_LOAD_NO_SCALE, &units) != 0) return 0.5 * size;
    // A face reporting zero units per em is treated as 1000.
    double em = g.face->units_per_EM ? g.face->units_per_EM : 1000;
    return static_cast<double>(units) * size / em;
}

FreeTypeFontProvider::FreeTypeFontProvider() {
    if (FT_Init_FreeType(&library_) != 0) {
        // With a null library openFile returns null, so every Face falls back to the half-size
        // advance.
        library_ = nullptr;
        warn("cannot start FreeType; text is measured with a fixed width");
    }
    config_ = FcInitLoadConfigAndFonts();
    if (!config_) warn("cannot read the fontconfig configuration; no installed font is found");
}

FreeTypeFontProvider::~FreeTypeFontProvider() {
    // Metrics and Faces go first because they hold pointers to the FreeType faces in files_, which
    // are released next, before the library they belong to.
    metrics_.clear();
    faces_.clear();
    for (auto& [key, face] : files_) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
}

const std::shared_ptr<FreeTypeFontProvider>& FreeTypeFontProvider::shared() {
    // Released at exit, after everything that draws: fontconfig's configuration keeps memory
    // that only its own clean-up finds.
    static const std::shared_ptr<FreeTypeFontProvider> p = [] {
        auto made = std::make_shared<FreeTypeFontProvider>();
        // Nearly every field asks for the default family first: whoever opens the fonts ahead
        // of need opens that too.
        made->face(CharFormat::defaultFamily(), false, false);
        return made;
    }();
    return p;
}

const FontMetrics& FreeTypeFontProvider::metrics(const String& family, bool bold, bool italic, double size) {
    const Face& f = face(family, bold, italic);
    // Keyed by the Face's address and exact size, so 12 and 12.5 get separate caches; the address
    // is stable because faces_ holds each Face by unique_ptr.
    auto& slot = metrics_[{&f, size}];
    if (!slot) slot = std::make_unique<FreeTypeMetrics>(f, size);
    return *slot;
}

const FreeTypeFontProvider::Face& FreeTypeFontProvider::face(const String& family, bool bold, bool italic) {
    std::string key = faceKey(family, bold, italic);
    auto it = faces_.find(key);
    if (it != faces_.end()) return *it->second;
    auto f = std::make_unique<Face>();
    // A Face whose font cannot be found or opened keeps a null primary face and the 0.8/0.2
    // default line.
    build(*f, family, bold, italic);
    return *faces_.emplace(std::move(key), std::move(f)).first->second;
}

void FreeTypeFontProvider::build(Face& f, const String& family, bool bold, bool italic) {
    f.owner_ = this;
    f.bold_ = bold;
    f.italic_ = italic;
    const String& fallback = CharFormat::defaultFamily();
    // An empty family name means the default family.
    std::string wanted = toUtf8(family.empty() ? fallback : family);
    Located at;
    bool found = locate(wanted, bold, italic, at);
    // fontconfig returns its closest font even for a missing family; familyMatches tells whether
    // it is the family asked for.
    if (found && !at.familyMatches) {
        std::string def = toUtf8(fallback);
        if (wanted != def) {
            // warned_ limits each family to one diagnostic for the provider's lifetime.
            if (!warned_[wanted]) {
                warned_[wanted] = true;
                warn("font family \"" + printable(wanted) + "\" is not installed; using \"" + def + "\"");
            }
            Located d;
            // The default family's match replaces the first one only when it is found; otherwise
            // the first match is kept.
            if (locate(def, bold, italic, d)) at = d;
        }
        // Even the default family is not installed: say once which family is used instead.
        if (!at.familyMatches && !warned_[def]) {
            warned_[def] = true;
            warn("default font family \"" + def + "\" is not installed; using \"" + at.foundFamily + "\"");
        }
    }
    if (!found) return;
    f.primary_ = openFile(at.file, at.index);
    if (!f.primary_) return;
    // Bold was asked for but the match is lighter than demibold, so drawing must embolden it.
    f.syntheticBold_ = bold && !at.weightMatches;
    f.syntheticItalic_ = italic && !at.slantMatches;
    double em = f.primary_->units_per_EM ? f.primary_->units_per_EM : 1000;
    // The typographic line of the face: hhea ascender and descender.
    f.ascent_ = f.primary_->ascender / em;
    // FreeType's descender is negative below the baseline, hence the sign: -410 units at 2048 per
    // em give about 0.2.
    f.descent_ = -f.primary_->descender / em;
    // A face with no usable vertical metrics keeps the 0.8/0.2 line rather than a zero-height one.
    if (f.ascent_ <= 0 && f.descent_ <= 0) {
        f.ascent_ = 0.8;
        f.descent_ = 0.2;
    }
}

bool FreeTypeFontProvider::locate(const std::string& family, bool bold, bool italic, Located& out) {
    if (!config_) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPattern* match = bestMatch(config_, pat, bold, italic);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        int index = 0;
        // A match without an index leaves 0, the first face in the file.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.index = index;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Weight counts as bold from demibold up, so a medium match satisfies a regular request.
        out.weightMatches = bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD;
        // Any slant other than roman, italic or oblique, satisfies an italic request.
        out.slantMatches = italic ? slant != FC_SLANT_ROMAN : slant == FC_SLANT_ROMAN;
        out.familyMatches = false;
        FcChar8* name = nullptr;
        // A font may list several family names: the first is reported, and any that equals the
        // request, ignoring case and spaces, counts as a match.
        for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
            if (n == 0) out.foundFamily = reinterpret_cast<const char*>(name);
            if (sameFamily(reinterpret_cast<const char*>(name), family)) {
                out.familyMatches = true;
                break;
            }
        }
    }
    FcPatternDestroy(match);
    return ok;
}

FT_FaceRec_* FreeTypeFontProvider::openFile(const std::string& file, int index) {
    if (!library_) return nullptr;
    // One cache entry per file and face index, such as "/fonts/a.ttc#1".
    std::string key = file + "#" + std::to_string(index);
    auto it = files_.find(key);
    if (it != files_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) {
        warn("cannot read the font file " + file);
        face = nullptr;
    }
    // A failed open is stored as null too, so the file is neither read again nor warned about
    // twice.
    files_[key] = face;
    return face;
}

FreeTypeFontProvider::Glyph FreeTypeFontProvider::borrow(char32_t cp, bool bold, bool italic) {
    // Control characters below 0x20 are never borrowed, so Face::glyph gives them the primary
    // face's missing-glyph box.
    if (!config_ || cp < 0x20) return {};
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcCharSetDestroy(cs);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPattern* match = bestMatch(config_, pat, bold, italic);
    if (!match) return {};
    Glyph g;
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    // The closest font may still lack cp: it is used only when its charset holds cp and FreeType
    // maps cp to a glyph other than 0.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, cp) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_FaceRec_* face = openFile(reinterpret_cast<const char*>(file), index)) {
            FT_UInt gi = FT_Get_Char_Index(face, cp);
            if (gi != 0) g = Glyph{face, gi};
        }
    }
    FcPatternDestroy(match);
    return g;
}

}  // namespace rt
