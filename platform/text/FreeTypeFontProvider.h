#pragma once
// Measures and glyphs from the installed fonts: families are found by name through
// fontconfig and read with FreeType. One code point is one glyph; a code point the family
// lacks is taken from another installed family that has it, so that what is measured is
// what is drawn. A family that is not installed falls back to the default family, with one
// diagnostic line per family.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/text/FontProvider.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _FcConfig;

namespace rt {

class FreeTypeFontProvider : public FontProvider {
public:
    // A glyph as drawn: the face that holds it and its index there (face null: nothing to draw).
    struct Glyph {
        FT_FaceRec_* face = nullptr;
        uint32_t index = 0;
    };

    // One family in one style.
    class Face {
    public:
        Glyph glyph(char32_t cp) const;
        FT_FaceRec_* primary() const { return primary_; }
        // The installed face lacks the weight or slant asked for: drawing makes it up.
        bool syntheticBold() const { return syntheticBold_; }
        bool syntheticItalic() const { return syntheticItalic_; }
        double ascentPerEm() const { return ascent_; }
        double descentPerEm() const { return descent_; }
        // Pixels at the given size.
        double advance(const Glyph& g, double size) const;

    private:
        friend class FreeTypeFontProvider;
        FreeTypeFontProvider* owner_ = nullptr;
        FT_FaceRec_* primary_ = nullptr;
        bool bold_ = false, italic_ = false;
        bool syntheticBold_ = false, syntheticItalic_ = false;
        double ascent_ = 0.8, descent_ = 0.2;
        mutable std::unordered_map<char32_t, Glyph> borrowed_;
    };

    FreeTypeFontProvider();
    ~FreeTypeFontProvider() override;
    FreeTypeFontProvider(const FreeTypeFontProvider&) = delete;
    FreeTypeFontProvider& operator=(const FreeTypeFontProvider&) = delete;

    // The process's installed-font provider (measures by default, glyphs always).
    static const std::shared_ptr<FreeTypeFontProvider>& shared();

    const FontMetrics& metrics(const String& family, bool bold, bool italic, double size) override;
    const Face& face(const String& family, bool bold, bool italic);

private:
    struct Located {
        std::string file;
        int index = 0;
        bool weightMatches = true, slantMatches = true;
        bool familyMatches = false;
        std::string foundFamily;
    };
    bool locate(const std::string& family, bool bold, bool italic, Located& out);
    FT_FaceRec_* openFile(const std::string& file, int index);
    Glyph borrow(char32_t cp, bool bold, bool italic);
    void build(Face& f, const String& family, bool bold, bool italic);

    FT_LibraryRec_* library_ = nullptr;
    _FcConfig* config_ = nullptr;
    std::map<std::string, FT_FaceRec_*> files_;           // "path#index" -> face
    std::map<std::string, std::unique_ptr<Face>> faces_;  // "family|b|i" -> face
    std::map<std::pair<const Face*, double>, std::unique_ptr<FontMetrics>> metrics_;
    std::map<std::string, bool> warned_;
};

}  // namespace rt
