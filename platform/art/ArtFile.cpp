/*
 * Turns the XML text of an art file into an ArtDocument of named symbols, or null with a reason
 * written through `error`. parse counts the XML parts before building any tree, reads the stage
 * from <art>, then reads each <symbol>'s labels, bare shapes and children through readShape,
 * readChild and readKey, bounding places, sizes, scales and frame spans as it goes. Only once
 * every symbol is in the library does it check instance references, nesting and object counts, and
 * the document symbol, so a symbol may place one defined later. load reads the whole file and
 * parses its text.
 */
#include "platform/art/ArtFile.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/BookFile.h"
#include "platform/core/Number.h"
#include "platform/core/XmlParts.h"

namespace rt {

namespace {

// Bounds far above anything a real book needs (the bundled one nests 5 deep, builds 71 objects
// and stretches a strip 456 times). They keep a faulty or hostile file from exhausting the
// stack, the memory or the drawing; docs/art-format.md states them.
constexpr int kMaxDepth = 100;          // symbols inside symbols, the outermost counting 1
constexpr double kMaxObjects = 100000;  // what one symbol builds: itself and all inside it
constexpr double kMaxLength = 100000;   // places and sizes, in stage units
constexpr double kMaxScale = 10000;     // each scale, either way
constexpr double kMaxTextSize = 1000;   // a text's size

// A NaN fails the comparison, so it counts as out of range like any value past the limit.
bool within(double v, double limit) {
    return std::fabs(v) <= limit;
}

// Fixed notation with no decimals, so 100000 prints as 100000 rather than in exponent form.
std::string limitText(double limit) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(0) << limit;
    return s.str();
}

// An absent attribute, or one whose text toNumber reads as NaN or an infinity, yields `def`, so
// callers see only finite numbers when `def` is finite.
double num(const pugi::xml_node& n, const char* attr, double def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    double v = toNumber(fromUtf8(a.value()));
    return std::isfinite(v) ? v : def;
}

// A frame number (fractions cut off). Frames count from 1, so a value that no int can hold
// gives 0, which every caller refuses as out of range.
int frameNumber(const pugi::xml_node& n, const char* attr, int def) {
    // Fractions are cut before the range test, so frame="3.7" gives 3, and a value past int's
    // range gives 0 instead of an undefined cast.
    const double v = std::trunc(num(n, attr, def));
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(v);
}

// A leading # is rewritten as 0x before toNumber, and the result keeps only its low 24 bits, so
// #12345678 becomes 0x345678; absent or non-finite text gives `def`.
uint32_t colour(const pugi::xml_node& n, const char* attr, uint32_t def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string s = a.value();
    if (!s.empty() && s[0] == '#') s = "0x" + s.substr(1);
    double v = toNumber(fromUtf8(s));
    return std::isfinite(v) ? toUint32(v) & 0xFFFFFF : def;
}

// Only the exact texts true, 1 and yes count as set; any other text present, even True or empty,
// gives false, and `def` applies only when the attribute is absent.
bool flag(const pugi::xml_node& n, const char* attr, bool def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string s = a.value();
    return s == "true" || s == "1" || s == "yes";
}

String str(const pugi::xml_node& n, const char* attr) {
    return fromUtf8(n.attribute(attr).value());
}

// Fills `s` from a shape element named rect, roundrect, ellipse, circle or polygon; any other name
// fails with a reason in `error`.
bool readShape(const pugi::xml_node& n, ShapeDef& s, std::string* error) {
    std::string kind = n.name();
    if (kind == "rect")
        s.kind = ShapeDef::Rect;
    else if (kind == "roundrect")
        s.kind = ShapeDef::RoundRect;
    else if (kind == "ellipse" || kind == "circle")
        s.kind = ShapeDef::Ellipse;
    else if (kind == "polygon")
        s.kind = ShapeDef::Polygon;
    else {
        *error = "unknown shape <" + kind + ">";
        return false;
    }
    s.x = num(n, "x", 0), s.y = num(n, "y", 0);
    s.width = num(n, "width", 0), s.height = num(n, "height", 0), s.radius = num(n, "radius", 0);
    // A circle is given by centre and radius and turned into its bounding box: cx=10, cy=20, r=5
    // gives x=5, y=15, width and height 10.
    if (kind == "circle") {
        double r = num(n, "r", 0);
        s.x = num(n, "cx", 0) - r, s.y = num(n, "cy", 0) - r, s.width = s.height = 2 * r;
    }
    s.fill = colour(n, "fill", 0);
    s.fillAlpha = num(n, "alpha", 1);
    // Without a line attribute, the line colour, width and alpha keep the values ShapeDef starts
    // with.
    if (n.attribute("line")) {
        s.line = colour(n, "line", 0);
        s.lineWidth = num(n, "lineWidth", 1);
        s.lineAlpha = num(n, "lineAlpha", 1);
    }
    // Checked after the circle's conversion, so the derived box is what must stay within
    // kMaxLength.
    for (double v : {s.x, s.y, s.width, s.height, s.radius, s.lineWidth})
        if (!within(v, kMaxLength)) {
            *error = "<" + kind + ">: a place or size out of range (at most " + limitText(kMaxLength) + ")";
            return false;
        }
    if (s.kind == ShapeDef::Polygon) {
        // Points are whitespace-separated x,y pairs, as in "0,0 10,0 5,8"; "0, 0" splits into "0,"
        // and "0", and the second, lacking a comma, is refused.
        std::istringstream in(n.attribute("points").value());
        std::string pair;
        while (in >> pair) {
            auto comma = pair.find(',');
            if (comma == std::string::npos) {
                *error = "bad polygon point \"" + pair + "\"";
                return false;
            }
            double px = toNumber(fromUtf8(pair.substr(0, comma))), py = toNumber(fromUtf8(pair.substr(comma + 1)));
            if (!std::isfinite(px) || !std::isfinite(py)) {
                *error = "bad polygon point \"" + pair + "\"";
                return false;
            }
            if (!within(px, kMaxLength) || !within(py, kMaxLength)) {
                *error = "polygon point \"" + pair + "\" out of range (at most " + limitText(kMaxLength) + ")";
                return false;
            }
            s.points.emplace_back(px, py);
        }
        if (s.points.size() < 3) {
            *error = "a polygon needs at least three points";
            return false;
        }
    }
    return true;
}

// Each attribute left out keeps the value of `base`, the previous key, so a key giving only x="50"
// keeps the earlier y, scales, rotation and alpha; scale sets both scales at once, and tween is
// never inherited.
Keyframe readKey(const pugi::xml_node& n, const Keyframe& base, int frame) {
    Keyframe k = base;
    k.frame = frame;
    k.x = num(n, "x", base.x), k.y = num(n, "y", base.y);
    k.scaleX = num(n, "scaleX", base.scaleX), k.scaleY = num(n, "scaleY", base.scaleY);
    if (n.attribute("scale")) k.scaleX = k.scaleY = num(n, "scale", 1);
    k.rotation = num(n, "rotation", base.rotation), k.alpha = num(n, "alpha", base.alpha);
    k.tween = flag(n, "tween", false);
    return k;
}

bool keyInRange(const Keyframe& k, const ChildDef& c, std::string* error) {
    if (within(k.x, kMaxLength) && within(k.y, kMaxLength) && within(k.scaleX, kMaxScale) &&
        within(k.scaleY, kMaxScale))
        return true;
    *error = "\"" + toUtf8(c.name) + "\" is placed or scaled out of range (places at most " + limitText(kMaxLength) +
             ", scales at most " + limitText(kMaxScale) + ")";
    return false;
}

// The span defaults to 1 through the symbol's `frames`; from below 1 or to before from is refused,
// and a frame outside int's range reads as 0 and so fails the same test.
bool readChild(const pugi::xml_node& n, int frames, ChildDef& c, std::string* error) {
    std::string kind = n.name();
    c.name = str(n, "name");
    c.from = frameNumber(n, "from", 1);
    c.to = frameNumber(n, "to", frames);
    if (c.from < 1 || c.to < c.from) {
        *error =
            "bad frame span " + std::to_string(c.from) + "-" + std::to_string(c.to) + " for \"" + toUtf8(c.name) + "\"";
        return false;
    }
    c.isMask = flag(n, "mask", false);
    Keyframe first = readKey(n, Keyframe(), c.from);
    // For a shapes child the first key's alpha defaults to 1 whatever Keyframe() starts with.
    if (kind == "shapes") first.alpha = 1, first.alpha = num(n, "alpha", 1);
    if (!keyInRange(first, c, error)) return false;
    c.keys.push_back(first);
    // Keys must rise strictly after the first key at `from` and stay within `to`: with from=1 and
    // to=10, keys at 5 then 10 pass, while one at 1, at 11 or with no frame fails.
    for (auto k : n.children("key")) {
        int f = frameNumber(k, "frame", 0);
        if (f <= c.keys.back().frame || f > c.to) {
            *error = "keyframes of \"" + toUtf8(c.name) + "\" must rise within the child's frame span";
            return false;
        }
        c.keys.push_back(readKey(k, c.keys.back(), f));
        if (!keyInRange(c.keys.back(), c, error)) return false;
    }
    if (kind == "child") {
        c.kind = ChildDef::Instance;
        c.symbol = str(n, "symbol");
        if (c.symbol.empty()) {
            *error = "a <child> needs a symbol";
            return false;
        }
    } else if (kind == "shapes") {
        c.kind = ChildDef::Shape;
        for (auto s : n.children()) {
            // Key elements and non-element nodes such as text are skipped; every other element
            // must be a shape.
            if (std::string(s.name()) == "key" || s.type() != pugi::node_element) continue;
            ShapeDef d;
            if (!readShape(s, d, error)) return false;
            c.shapes.push_back(std::move(d));
        }
    } else if (kind == "bitmap") {
        c.kind = ChildDef::Bitmap;
        c.file = str(n, "file");
        c.smoothing = flag(n, "smoothing", true);
    } else if (kind == "text") {
        c.kind = ChildDef::Text;
        TextDef& t = c.text;
        t.font = str(n, "font");
        t.size = num(n, "size", 12);
        t.color = colour(n, "color", 0);
        // left applies only when align is absent; a present empty align stays empty.
        t.align = n.attribute("align") ? str(n, "align") : String(u"left");
        t.multiline = flag(n, "multiline", false);
        t.wordWrap = flag(n, "wordWrap", false);
        t.bold = flag(n, "bold", false);
        t.width = num(n, "width", 100);
        t.height = num(n, "height", 100);
        t.text = fromUtf8(n.child_value());
        if (!(t.size >= 0 && t.size <= kMaxTextSize) || !within(t.width, kMaxLength) || !within(t.height, kMaxLength)) {
            *error = "text \"" + toUtf8(c.name) + "\": size out of range (at most " + limitText(kMaxTextSize) +
                     ", its box at most " + limitText(kMaxLength) + ")";
            return false;
        }
    } else {
        *error = "unknown element <" + kind + ">";
        return false;
    }
    return true;
}

// Walks every symbol through the symbols it places, deepest first, with a stack of its own so
// that a long chain cannot exhaust the program's: a symbol met again on its own path contains
// itself; one that nests too deep or builds too many objects (every child of every frame
// counted) is refused.
bool measureNesting(const SymbolLibrary& library, std::string* error) {
    // Each symbol counts as depth 1 and one object; a non-instance child adds one object, and an
    // instance adds its symbol's objects and one level of depth: if B holds one shape child (depth
    // 1, 2 objects) and A holds a bitmap and two instances of B, A reaches depth 2 and 1+1+2+2 = 6
    // objects.
    struct Measure {
        int depth = 1;
        double objects = 1;
    };
    struct Step {
        const Symbol* symbol;
        size_t next = 0;
    };
    std::map<const Symbol*, Measure> measured;
    std::set<const Symbol*> onPath;
    std::vector<Step> path;
    for (auto& [rootName, root] : library.all()) {
        if (measured.count(root.get())) continue;
        path.push_back({root.get()});
        onPath.insert(root.get());
        while (!path.empty()) {
            // Fetched afresh on every pass because pushing onto `path` may move its elements.
            Step& step = path.back();
            const auto& children = step.symbol->children;
            if (step.next < children.size()) {
                // `next` advances before any push, so the walk resumes after this child once the
                // inner symbol is done.
                const ChildDef& c = children[step.next++];
                if (c.kind != ChildDef::Instance) continue;
                // Never null: parse refuses an instance of an unknown symbol before calling this.
                const Symbol* inner = library.find(c.symbol).get();
                if (onPath.count(inner)) {
                    *error = "symbol \"" + toUtf8(inner->name) + "\" contains itself";
                    return false;
                }
                // A symbol already measured along another path is reused, so a shared symbol is
                // walked once.
                if (!measured.count(inner)) {
                    path.push_back({inner});
                    onPath.insert(inner);
                }
                continue;
            }
            Measure m;
            for (const ChildDef& c : children) {
                if (c.kind != ChildDef::Instance) {
                    m.objects += 1;
                    continue;
                }
                const Measure& inner = measured[library.find(c.symbol).get()];
                m.depth = std::max(m.depth, inner.depth + 1);
                m.objects += inner.objects;
            }
            const std::string name = toUtf8(step.symbol->name);
            if (m.depth > kMaxDepth) {
                *error = "symbol \"" + name + "\" nests symbols more than " + std::to_string(kMaxDepth) + " deep";
                return false;
            }
            if (m.objects > kMaxObjects) {
                *error = "symbol \"" + name + "\" builds more than " + limitText(kMaxObjects) + " objects";
                return false;
            }
            measured[step.symbol] = m;
            // Leaving the path lets a sibling place the same symbol again without being taken for
            // a cycle.
            onPath.erase(step.symbol);
            path.pop_back();
        }
    }
    return true;
}

}  // namespace

std::optional<ArtDocument> ArtFile::parse(const std::string& text, std::string* error) {
    // A null `error` is pointed at a local, so every failure below can write its reason unchecked.
    std::string dummy;
    if (!error) error = &dummy;
    // Counted before the tree is built, so that a file of tiny elements never builds it.
    if (const size_t past = xmlPartPastLimit(text); past != std::string::npos) {
        *error = "more than " + std::to_string(kMostXmlParts) +
                 " elements, attributes and texts, the first past them at " + lineAndColumn(text, past);
        return std::nullopt;
    }
    pugi::xml_document doc;
    auto res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) {
        *error = std::string(res.description()) + " at " + lineAndColumn(text, static_cast<size_t>(res.offset));
        return std::nullopt;
    }
    auto root = doc.child("art");
    if (!root) {
        *error = "the root element must be <art>";
        return std::nullopt;
    }
    ArtDocument art;
    // Missing attributes give a 1024 by 768 stage at 24 frames per second; each must then lie
    // within its range, 1 to 10000 and 1 to 120.
    art.width = num(root, "width", 1024);
    art.height = num(root, "height", 768);
    art.frameRate = num(root, "fps", 24);
    if (art.width < 1 || art.height < 1 || art.width > 10000 || art.height > 10000) {
        *error = "stage size out of range";
        return std::nullopt;
    }
    if (!(art.frameRate >= 1 && art.frameRate <= 120)) {
        *error = "frame rate out of range (1 to 120)";
        return std::nullopt;
    }
    art.documentSymbol = str(root, "document");
    for (auto s : root.children("symbol")) {
        auto sym = std::make_shared<Symbol>();
        sym->name = str(s, "name");
        if (sym->name.empty()) {
            *error = "a <symbol> needs a name";
            return std::nullopt;
        }
        if (art.library.find(sym->name)) {
            *error = "symbol \"" + toUtf8(sym->name) + "\" is defined twice";
            return std::nullopt;
        }
        sym->linkage = str(s, "class");
        // Must lie within 1 to 100000; the cast then cuts fractions, so frames="2.9" gives 2.
        double frames = num(s, "frames", 1);
        if (!(frames >= 1 && frames <= 100000)) {
            *error = "symbol \"" + toUtf8(sym->name) + "\": frames out of range";
            return std::nullopt;
        }
        sym->frames = static_cast<int>(frames);
        // Each element child is sorted by name: a label, a shape drawn directly on the symbol, or
        // anything else, which readChild takes or refuses.
        for (auto e : s.children()) {
            if (e.type() != pugi::node_element) continue;
            std::string kind = e.name();
            std::string childError;
            if (kind == "label") {
                // A label's frame must lie within the symbol's own frames, read just above.
                int f = frameNumber(e, "frame", 0);
                if (f < 1 || f > sym->frames) {
                    *error = "symbol \"" + toUtf8(sym->name) + "\": label frame out of range";
                    return std::nullopt;
                }
                sym->labels.emplace_back(str(e, "name"), f);
            } else if (kind == "rect" || kind == "roundrect" || kind == "ellipse" || kind == "circle" ||
                       kind == "polygon") {
                ShapeDef d;
                if (!readShape(e, d, &childError)) {
                    *error = "symbol \"" + toUtf8(sym->name) + "\": " + childError;
                    return std::nullopt;
                }
                sym->shapes.push_back(std::move(d));
            } else {
                ChildDef c;
                if (!readChild(e, sym->frames, c, &childError)) {
                    *error = "symbol \"" + toUtf8(sym->name) + "\": " + childError;
                    return std::nullopt;
                }
                sym->children.push_back(std::move(c));
            }
        }
        art.library.add(sym);
    }
    // Every instance must name a symbol that exists, and no symbol may contain itself.
    for (auto& [name, sym] : art.library.all())
        for (auto& c : sym->children)
            if (c.kind == ChildDef::Instance && !art.library.find(c.symbol)) {
                *error = "symbol \"" + toUtf8(name) + "\" places unknown symbol \"" + toUtf8(c.symbol) + "\"";
                return std::nullopt;
            }
    // Run after the reference check above, which it relies on to find every instance's symbol.
    if (!measureNesting(art.library, error)) return std::nullopt;
    if (art.documentSymbol.empty() || !art.library.find(art.documentSymbol)) {
        *error = "the document symbol \"" + toUtf8(art.documentSymbol) + "\" is not defined";
        return std::nullopt;
    }
    return art;
}

// A read failure leaves BookFile's reason in `error`; otherwise the whole text is parsed.
std::optional<ArtDocument> ArtFile::load(const BookFile& file, std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
    std::string text;
    if (!file.readAll(text, *error)) return std::nullopt;
    return parse(text, error);
}

}  // namespace rt
