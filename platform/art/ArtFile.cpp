#include "platform/art/ArtFile.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include "platform/core/Number.h"

namespace rt {

namespace {

double num(const pugi::xml_node& n, const char* attr, double def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    double v = toNumber(fromUtf8(a.value()));
    return std::isfinite(v) ? v : def;
}

// A frame number (fractions cut off). Frames count from 1, so a value that no int can hold
// gives 0, which every caller refuses as out of range.
int frameNumber(const pugi::xml_node& n, const char* attr, int def) {
    const double v = std::trunc(num(n, attr, def));
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(v);
}

uint32_t colour(const pugi::xml_node& n, const char* attr, uint32_t def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string s = a.value();
    if (!s.empty() && s[0] == '#') s = "0x" + s.substr(1);
    double v = toNumber(fromUtf8(s));
    return std::isfinite(v) ? toUint32(v) & 0xFFFFFF : def;
}

bool flag(const pugi::xml_node& n, const char* attr, bool def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string s = a.value();
    return s == "true" || s == "1" || s == "yes";
}

String str(const pugi::xml_node& n, const char* attr) { return fromUtf8(n.attribute(attr).value()); }

bool readShape(const pugi::xml_node& n, ShapeDef& s, std::string* error) {
    std::string kind = n.name();
    if (kind == "rect") s.kind = ShapeDef::Rect;
    else if (kind == "roundrect") s.kind = ShapeDef::RoundRect;
    else if (kind == "ellipse" || kind == "circle") s.kind = ShapeDef::Ellipse;
    else if (kind == "polygon") s.kind = ShapeDef::Polygon;
    else {
        *error = "unknown shape <" + kind + ">";
        return false;
    }
    s.x = num(n, "x", 0), s.y = num(n, "y", 0);
    s.width = num(n, "width", 0), s.height = num(n, "height", 0), s.radius = num(n, "radius", 0);
    if (kind == "circle") {
        double r = num(n, "r", 0);
        s.x = num(n, "cx", 0) - r, s.y = num(n, "cy", 0) - r, s.width = s.height = 2 * r;
    }
    s.fill = colour(n, "fill", 0);
    s.fillAlpha = num(n, "alpha", 1);
    if (n.attribute("line")) {
        s.line = colour(n, "line", 0);
        s.lineWidth = num(n, "lineWidth", 1);
        s.lineAlpha = num(n, "lineAlpha", 1);
    }
    if (s.kind == ShapeDef::Polygon) {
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
            s.points.emplace_back(px, py);
        }
        if (s.points.size() < 3) {
            *error = "a polygon needs at least three points";
            return false;
        }
    }
    return true;
}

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

bool readChild(const pugi::xml_node& n, int frames, ChildDef& c, std::string* error) {
    std::string kind = n.name();
    c.name = str(n, "name");
    c.from = frameNumber(n, "from", 1);
    c.to = frameNumber(n, "to", frames);
    if (c.from < 1 || c.to < c.from) {
        *error = "bad frame span " + std::to_string(c.from) + "-" + std::to_string(c.to) + " for \"" +
                 toUtf8(c.name) + "\"";
        return false;
    }
    c.isMask = flag(n, "mask", false);
    Keyframe first = readKey(n, Keyframe(), c.from);
    if (kind == "shapes") first.alpha = 1, first.alpha = num(n, "alpha", 1);
    c.keys.push_back(first);
    for (auto k : n.children("key")) {
        int f = frameNumber(k, "frame", 0);
        if (f <= c.keys.back().frame || f > c.to) {
            *error = "keyframes of \"" + toUtf8(c.name) + "\" must rise within the child's frame span";
            return false;
        }
        c.keys.push_back(readKey(k, c.keys.back(), f));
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
        t.align = n.attribute("align") ? str(n, "align") : String(u"left");
        t.multiline = flag(n, "multiline", false);
        t.wordWrap = flag(n, "wordWrap", false);
        t.bold = flag(n, "bold", false);
        t.width = num(n, "width", 100);
        t.height = num(n, "height", 100);
        t.text = fromUtf8(n.child_value());
    } else {
        *error = "unknown element <" + kind + ">";
        return false;
    }
    return true;
}

}  // namespace

std::optional<ArtDocument> ArtFile::parse(const std::string& text, std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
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
        double frames = num(s, "frames", 1);
        if (!(frames >= 1 && frames <= 100000)) {
            *error = "symbol \"" + toUtf8(sym->name) + "\": frames out of range";
            return std::nullopt;
        }
        sym->frames = static_cast<int>(frames);
        for (auto e : s.children()) {
            if (e.type() != pugi::node_element) continue;
            std::string kind = e.name();
            std::string childError;
            if (kind == "label") {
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
    std::map<String, int> state;  // 1 = on the path, 2 = done
    std::function<bool(const String&)> acyclic = [&](const String& n) {
        int& st = state[n];
        if (st == 1) return false;
        if (st == 2) return true;
        st = 1;
        for (auto& c : art.library.find(n)->children)
            if (c.kind == ChildDef::Instance && !acyclic(c.symbol)) return false;
        state[n] = 2;
        return true;
    };
    for (auto& [name, sym] : art.library.all())
        if (!acyclic(name)) {
            *error = "symbol \"" + toUtf8(name) + "\" contains itself";
            return std::nullopt;
        }
    if (art.documentSymbol.empty() || !art.library.find(art.documentSymbol)) {
        *error = "the document symbol \"" + toUtf8(art.documentSymbol) + "\" is not defined";
        return std::nullopt;
    }
    return art;
}

std::optional<ArtDocument> ArtFile::load(const std::filesystem::path& file, std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        *error = "no such file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), error);
}

}  // namespace rt
