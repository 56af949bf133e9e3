/*
 * Builds display objects from the art's symbol library, using one process-wide state: the library,
 * the factories of linked classes, the text factory, a cache of decoded bitmaps, the pending
 * placement and an instance counter. instantiate stores the placement in the pending slot before
 * calling a factory or making a MovieClip, so the new object's constructor can pick it up through
 * takePending, then restores whatever placement was there before. place turns one timeline child
 * definition into an instance, a shape, a bitmap or a text field and adds it to its parent without
 * events. Runtime's reset clears all of this state.
 */
#include "platform/display/ArtBuilder.h"

#include <filesystem>

#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"

namespace rt {

namespace {
struct State {
    SymbolLibrary library;
    std::map<String, ArtBuilder::Factory> classes;
    ArtBuilder::TextFactory textFactory;
    std::map<String, std::shared_ptr<BitmapData>> bitmaps;
    // The placement for the object being constructed right now; active is true only while
    // instantiate has set it.
    ArtBuilder::Pending pending;
    unsigned instanceCounter = 0;
};
State& state() {
    // Never destroyed: objects built from the art may outlive this file's statics at exit.
    static auto* s = new State();
    return *s;
}

// Each shape sets its own line style and fill; the last line style is cleared at the end, so later
// drawing on the same Graphics starts with no stroke.
void drawShapes(Graphics& g, const std::vector<ShapeDef>& shapes) {
    for (auto& s : shapes) {
        if (s.line)
            g.lineStyle(s.lineWidth, *s.line, s.lineAlpha);
        else
            g.lineStyleNone();
        g.beginFill(s.fill, s.fillAlpha);
        switch (s.kind) {
            case ShapeDef::Rect:
                g.drawRect(s.x, s.y, s.width, s.height);
                break;
            case ShapeDef::RoundRect:
                // The radius is doubled for both corner arguments: radius 5 passes 10 and 10.
                g.drawRoundRect(s.x, s.y, s.width, s.height, s.radius * 2, s.radius * 2);
                break;
            case ShapeDef::Ellipse:
                g.drawEllipse(s.x, s.y, s.width, s.height);
                break;
            case ShapeDef::Polygon:
                if (!s.points.empty()) {
                    g.moveTo(s.points[0].first, s.points[0].second);
                    for (size_t i = 1; i < s.points.size(); ++i) g.lineTo(s.points[i].first, s.points[i].second);
                }
                break;
        }
        g.endFill();
    }
    g.lineStyleNone();
}
}  // namespace

SymbolLibrary& ArtBuilder::library() {
    return state().library;
}
void ArtBuilder::setLibrary(SymbolLibrary lib) {
    state().library = std::move(lib);
}
void ArtBuilder::registerClass(const String& n, Factory f) {
    state().classes[n] = std::move(f);
}
bool ArtBuilder::hasClass(const String& n) {
    return state().classes.count(n) > 0;
}
void ArtBuilder::setTextFactory(TextFactory f) {
    state().textFactory = std::move(f);
}

void ArtBuilder::reset() {
    auto& s = state();
    s.library = SymbolLibrary();
    s.classes.clear();
    s.textFactory = nullptr;
    s.bitmaps.clear();
    s.pending = Pending();
    s.instanceCounter = 0;
}

namespace {
const Runtime::OnReset kReset(&ArtBuilder::reset);
}  // namespace

String ArtBuilder::nextInstanceName() {
    // The counter is incremented before use, so the first name after a reset is "instance1".
    return u"instance" + fromUtf8(std::to_string(++state().instanceCounter));
}

ArtBuilder::Pending ArtBuilder::takePending() {
    Pending p = std::move(state().pending);
    // Leaves a default placement behind, with active false, so a later constructor does not take
    // the same placement again.
    state().pending = Pending();
    return p;
}

std::shared_ptr<BitmapData> ArtBuilder::artBitmap(const String& file) {
    auto& cache = state().bitmaps;
    auto it = cache.find(file);
    // A file that failed to read or decode is cached as null too, so its warning is written once
    // and it is not read again.
    if (it != cache.end()) return it->second;
    BookFile found = BookFile::open(file, BookFile::Kind::Picture);
    std::vector<unsigned char> bytes;
    std::string why;
    std::shared_ptr<BitmapData> bd;
    if (!found.readAll(bytes, why)) {
        warn("cannot read art image " + printable(found.path().string()) + ": " + why);
    } else {
        std::string err;
        bd = decodeImage(bytes, &err);
        if (!bd) warn("cannot decode art image " + printable(found.path().string()) + ": " + err);
    }
    cache[file] = bd;
    return bd;
}

void ArtBuilder::applyKeys(DisplayObject& o, const ChildDef& def, int frame) {
    if (def.keys.empty()) return;
    Keyframe v = keysAt(def, frame);
    o.setX(v.x);
    o.setY(v.y);
    o.setScaleX(v.scaleX);
    o.setScaleY(v.scaleY);
    o.setRotation(v.rotation);
    o.setAlpha(v.alpha);
}

Keyframe ArtBuilder::keysAt(const ChildDef& def, int frame) {
    if (def.keys.empty()) return Keyframe();
    size_t k = 0;
    // Picks the last key whose frame is at or before `frame`. With keys at frames 1 and 11, the
    // first tweening, frame 6 gives t = (6 - 1) / (11 - 1) = 0.5, halfway between the two; the
    // check that the next key's frame is later keeps the divisor above zero.
    for (size_t i = 0; i < def.keys.size(); ++i)
        if (def.keys[i].frame <= frame) k = i;
    const Keyframe& a = def.keys[k];
    Keyframe v = a;
    if (a.tween && k + 1 < def.keys.size() && def.keys[k + 1].frame > a.frame) {
        const Keyframe& b = def.keys[k + 1];
        double t = static_cast<double>(frame - a.frame) / (b.frame - a.frame);
        auto lerp = [t](double p, double q) { return p + (q - p) * t; };
        v.x = lerp(a.x, b.x), v.y = lerp(a.y, b.y), v.scaleX = lerp(a.scaleX, b.scaleX);
        v.scaleY = lerp(a.scaleY, b.scaleY), v.rotation = lerp(a.rotation, b.rotation),
        v.alpha = lerp(a.alpha, b.alpha);
    }
    return v;
}

std::shared_ptr<DisplayObject> ArtBuilder::instantiate(const String& symbolName, DisplayObjectContainer* parent,
                                                       int index, const String& instanceName, const Keyframe* initial) {
    auto& s = state();
    auto sym = s.library.find(symbolName);
    if (!sym) sym = s.library.findByLinkage(symbolName);
    // Without a symbol the name itself is looked up as a class, so a registered class can be built
    // with no symbol behind it.
    String cls = sym ? sym->linkage : symbolName;
    Pending p;
    p.parent = parent;
    p.index = index;
    p.name = instanceName.empty() ? nextInstanceName() : instanceName;
    p.symbol = sym;
    if (initial) p.transform = *initial;
    p.active = true;
    std::shared_ptr<DisplayObject> obj;
    auto f = s.classes.find(cls);
    // A factory may itself instantiate children; keeping the outer placement and restoring it
    // afterwards lets these calls nest.
    Pending saved = std::move(s.pending);
    s.pending = std::move(p);
    try {
        if (f != s.classes.end())
            obj = f->second();
        else if (sym && sym->frames > 1)
            obj = make<MovieClip>();
        else if (sym)
            obj = make<MovieClip>();
        else {
            s.pending = std::move(saved);
            throw ArgumentError("no symbol or class named " + toUtf8(symbolName));
        }
    } catch (...) {
        s.pending = std::move(saved);
        throw;
    }
    s.pending = std::move(saved);
    // Events are sent only if construction really put the object into parent, and the parent is
    // checked again because an ADDED listener may have moved it.
    if (parent && obj->parent() == parent) {
        Event added(Event::ADDED, true);
        obj->dispatchEvent(added);
        if (obj->parent() == parent && parent->stage()) broadcastStageEvent(obj.get(), Event::ADDED_TO_STAGE);
    }
    return obj;
}

std::shared_ptr<DisplayObject> ArtBuilder::place(const ChildDef& def, DisplayObjectContainer* parent, int index,
                                                 int frame) {
    std::shared_ptr<DisplayObject> obj;
    // A name is made here even for an instance, so instantiate uses it rather than taking another
    // number.
    String name = def.name.empty() ? nextInstanceName() : def.name;
    switch (def.kind) {
        case ChildDef::Instance: {
            Keyframe k = keysAt(def, frame);
            return instantiate(def.symbol, parent, index, name, &k);
        }
        case ChildDef::Shape: {
            auto sh = make<Shape>();
            drawShapes(sh->graphics(), def.shapes);
            obj = sh;
            break;
        }
        case ChildDef::Bitmap: {
            // A bitmap that could not be loaded still yields a Bitmap, built from the cached null.
            auto bm = make<Bitmap>(artBitmap(def.file), u"auto", def.smoothing);
            obj = bm;
            break;
        }
        case ChildDef::Text: {
            auto& tf = state().textFactory;
            if (!tf) {
                // Without a text factory the child is skipped: null is returned and nothing joins
                // the parent.
                warn("text fields are not available: the art's text \"" + printable(toUtf8(name)) + "\" is left out");
                return nullptr;
            }
            obj = tf(def.text);
            break;
        }
    }
    // Name and keyframed transform are set before the object joins its parent.
    obj->setName(name);
    applyKeys(*obj, def, frame);
    if (parent) {
        // Art children of an object under construction join it silently; the container sends
        // the events once it is complete. Later timeline placements send them at once.
        parent->addChildAt(obj, std::min(index, parent->numChildren()));
    }
    return obj;
}

// Draws a symbol's shapes by the same rules as a Shape child of a timeline.
void drawSymbolShapes(Graphics& g, const std::vector<ShapeDef>& shapes) {
    drawShapes(g, shapes);
}

}  // namespace rt
