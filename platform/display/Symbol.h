#pragma once
// The art as data: symbols with their timelines, as read from a book's art file. A clip built
// from a symbol creates its children from these definitions on entering each frame.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/String.h"

namespace rt {

struct Keyframe {
    int frame = 1;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool tween = false;  // linear tween toward the next keyframe
};

struct ShapeDef {
    enum Kind { Rect, RoundRect, Ellipse, Polygon } kind = Rect;
    double x = 0, y = 0, width = 0, height = 0, radius = 0;
    std::vector<std::pair<double, double>> points;
    uint32_t fill = 0x000000;
    double fillAlpha = 1;
    std::optional<uint32_t> line;
    double lineWidth = 1, lineAlpha = 1;
};

struct TextDef {
    String font;
    double size = 12;
    uint32_t color = 0x000000;
    String align = u"left";
    bool multiline = false, wordWrap = false, bold = false;
    double width = 100, height = 100;
    String text;
};

struct ChildDef {
    enum Kind { Instance, Shape, Bitmap, Text } kind = Instance;
    String name;    // instance name ("" gets an automatic one)
    String symbol;  // Instance: the symbol's name
    String file;    // Bitmap: the image file, relative to the book folder
    bool smoothing = true;
    std::vector<ShapeDef> shapes;  // Shape: drawn in order
    TextDef text;                  // Text
    int from = 1, to = 1;          // frame span, inclusive
    std::vector<Keyframe> keys;    // at least one, the first at `from`
    bool isMask = false;           // masks the next child in the list
};

struct Symbol {
    String name;
    String linkage;  // the class linked to this symbol ("" = plain clip)
    int frames = 1;
    std::vector<std::pair<String, int>> labels;  // in frame order
    std::vector<ShapeDef> shapes;                // the symbol's own drawing, under its children
    std::vector<ChildDef> children;              // in depth order, bottom first
};

class SymbolLibrary {
public:
    void add(std::shared_ptr<const Symbol> s) { symbols_[s->name] = std::move(s); }
    std::shared_ptr<const Symbol> find(const String& name) const {
        auto it = symbols_.find(name);
        return it == symbols_.end() ? nullptr : it->second;
    }
    std::shared_ptr<const Symbol> findByLinkage(const String& cls) const {
        for (auto& [n, s] : symbols_)
            if (s->linkage == cls) return s;
        return nullptr;
    }
    const std::map<String, std::shared_ptr<const Symbol>>& all() const { return symbols_; }

private:
    std::map<String, std::shared_ptr<const Symbol>> symbols_;
};

}  // namespace rt
