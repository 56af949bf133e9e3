#include "platform/display/DisplayObject.h"

#include <cmath>
#include "platform/display/ArtBuilder.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

namespace rt {

namespace detail {
std::weak_ptr<DisplayObject>& pendingSelf() {
    thread_local std::weak_ptr<DisplayObject> p;
    return p;
}
}  // namespace detail

namespace {
struct EnterFrameEntry {
    DisplayObject* object;
    std::weak_ptr<void> token;
};
std::vector<EnterFrameEntry>& enterFrameList() {
    // Never destroyed: display objects kept in statics are destroyed at exit, after this
    // file's statics, and still unregister themselves.
    static auto* list = new std::vector<EnterFrameEntry>();
    return *list;
}
size_t g_live = 0;
}  // namespace

DisplayObject::DisplayObject() {
    self_ = detail::pendingSelf();
    detail::pendingSelf().reset();
    ++g_live;
    invalidate();
    auto placement = ArtBuilder::takePending();
    if (placement.active) {
        name_ = placement.name;
        symbol_ = placement.symbol;
        if (placement.transform) {
            const Keyframe& k = *placement.transform;
            x_ = k.x, y_ = k.y, scaleX_ = k.scaleX, scaleY_ = k.scaleY, rotation_ = k.rotation, alpha_ = k.alpha;
        }
        if (placement.parent) {
            auto self = self_.lock();
            if (!self) throw Error("an art instance must be made with rt::make");
            placement.parent->attachSilently(self, placement.index);
        }
    }
}

DisplayObject::~DisplayObject() {
    // A parent lets go of its children before they can go, so only an object whose own
    // constructor threw after it joined its parent (an art instance attaches itself) is still
    // listed there: take it out, or the parent would keep a destroyed child.
    if (parent_) parent_->detachSilently(this);
    --g_live;
    auto& list = enterFrameList();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->object == this) {
            list.erase(it);
            break;
        }
    invalidate();
}

size_t DisplayObject::liveCount() { return g_live; }

std::shared_ptr<DisplayObject> DisplayObject::sharedFromThis() const {
    auto p = self_.lock();
    if (!p) throw Error("display object not made with rt::make, or already being destroyed");
    return p;
}

void DisplayObject::setX(double v) {
    if (v != x_) invalidate();
    x_ = v;
}
void DisplayObject::setY(double v) {
    if (v != y_) invalidate();
    y_ = v;
}
void DisplayObject::setScaleX(double v) {
    if (v != scaleX_) invalidate();
    scaleX_ = v;
}
void DisplayObject::setScaleY(double v) {
    if (v != scaleY_) invalidate();
    scaleY_ = v;
}
void DisplayObject::setRotation(double deg) {
    // Kept within -180..180 as the content reads it back.
    if (std::isfinite(deg)) {
        deg = std::fmod(deg, 360.0);
        if (deg > 180) deg -= 360;
        if (deg < -180) deg += 360;
    }
    rotation_ = deg;
    invalidate();
}
void DisplayObject::setAlpha(double v) {
    if (v != alpha_) invalidate();
    alpha_ = v;
}
void DisplayObject::setVisible(bool v) {
    if (v != visible_) invalidate();
    visible_ = v;
}

Matrix DisplayObject::localMatrix() const {
    double r = rotation_ * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    if (rotation_ == 0) cs = 1, sn = 0;
    return Matrix(cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, x_, y_);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.concat(p->localMatrix());
    return m;
}

Point DisplayObject::localToGlobal(const Point& p) const { return concatenatedMatrix().transformPoint(p); }

Point DisplayObject::globalToLocal(const Point& p) const {
    return concatenatedMatrix().inverted().transformPoint(p);
}

Rectangle DisplayObject::getBounds(const DisplayObject* space) const {
    Rectangle local = localBounds();
    if (space == this) return local;
    Matrix toStage = concatenatedMatrix();
    Matrix m = space ? toStage.concat(space->concatenatedMatrix().inverted()) : toStage;
    if (local.width == 0 && local.height == 0) {
        Point p = m.transformPoint(Point(local.x, local.y));
        return Rectangle(p.x, p.y, 0, 0);
    }
    return m.transformRect(local);
}

double DisplayObject::width() const {
    Rectangle b = localBounds();
    if (b.width == 0 && b.height == 0) return 0;
    return localMatrix().transformRect(b).width;
}

double DisplayObject::height() const {
    Rectangle b = localBounds();
    if (b.width == 0 && b.height == 0) return 0;
    return localMatrix().transformRect(b).height;
}

void DisplayObject::setWidth(double v) {
    Rectangle b = localBounds();
    if (b.width == 0) return;
    // Unrotated: the shown width is |scaleX| * content width.
    setScaleX(v / b.width);
}

void DisplayObject::setHeight(double v) {
    Rectangle b = localBounds();
    if (b.height == 0) return;
    setScaleY(v / b.height);
}

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

DisplayObject* DisplayObject::root() const {
    // The document: the top object below the stage (an object off the stage is its own root
    // tree's top).
    const DisplayObject* o = this;
    while (o->parent_ && !dynamic_cast<const Stage*>(o->parent_)) o = o->parent_;
    if (dynamic_cast<const Stage*>(o)) return const_cast<DisplayObject*>(o);
    return const_cast<DisplayObject*>(o);
}

DisplayObject* DisplayObject::mask() const { return mask_.lock().get(); }

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& m) {
    if (auto old = mask_.lock()) old->maskedBy_ = false;
    mask_ = m;
    if (m) m->maskedBy_ = true;
    invalidate();
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shapeFlag) const {
    if (!shapeFlag) {
        Rectangle b = getBounds(stage());
        return sx >= b.x && sx <= b.right() && sy >= b.y && sy <= b.bottom();
    }
    // Exact test against the drawn content of this object and everything below it.
    Point l = globalToLocal(Point(sx, sy));
    if (hitContent(l.x, l.y)) return true;
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this))
        for (auto& ch : c->children())
            if (ch->hitTestPoint(sx, sy, true)) return true;
    return false;
}

double DisplayObject::mouseX() const {
    Stage* s = stage();
    if (!s) return 0;
    return globalToLocal(Point(s->stageMouseX(), s->stageMouseY())).x;
}

double DisplayObject::mouseY() const {
    Stage* s = stage();
    if (!s) return 0;
    return globalToLocal(Point(s->stageMouseX(), s->stageMouseY())).y;
}

void DisplayObject::propagationPath(std::vector<EventDispatcher*>& out) {
    for (DisplayObject* o = this; o; o = o->parent_) out.push_back(o);
}

void DisplayObject::onListenersChanged(const String& type, bool hasAny) {
    if (type != Event::ENTER_FRAME) return;
    auto& list = enterFrameList();
    if (hasAny) {
        for (auto& e : list)
            if (e.object == this) return;
        list.push_back(EnterFrameEntry{this, lifeToken()});
    } else {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->object == this) {
                list.erase(it);
                return;
            }
    }
}

void DisplayObject::broadcastEnterFrame() {
    // Objects that start listening during the broadcast wait for the next tick.
    auto snapshot = enterFrameList();
    for (auto& e : snapshot) {
        auto alive = e.token.lock();
        if (!alive) continue;
        // Keep the object alive while its listeners run, even if one removes it.
        auto keep = e.object->self_.lock();
        if (!e.object->hasEventListener(Event::ENTER_FRAME)) continue;
        Event ev(Event::ENTER_FRAME);
        e.object->dispatchEvent(ev);
    }
}

}  // namespace rt
