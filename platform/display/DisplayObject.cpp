#include "platform/display/DisplayObject.h"

#include <algorithm>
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
uint64_t g_changeCounter = 0;
}  // namespace

std::vector<DisplayObject::Masked>& DisplayObject::maskedObjects() {
    // Never destroyed, like the list above.
    static auto* list = new std::vector<Masked>();
    return *list;
}

DisplayObject::DisplayObject() {
    self_ = detail::pendingSelf();
    detail::pendingSelf().reset();
    ++g_live;
    s_changed = true;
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
    auto& masked = maskedObjects();
    for (size_t i = 0; i < masked.size();) {
        if (masked[i].object == this) {
            masked.erase(masked.begin() + static_cast<long>(i));
        } else {
            // What this mask showed of its object now shows whole.
            if (masked[i].mask == this) masked[i].object->lookChanged(false);
            ++i;
        }
    }
    s_changed = true;
}

size_t DisplayObject::liveCount() {
    return g_live;
}

uint64_t DisplayObject::changeCounter() {
    return g_changeCounter;
}
uint64_t DisplayObject::newChange() {
    return ++g_changeCounter;
}

void DisplayObject::stamp(uint64_t v, bool whole) {
    if (whole) changedAt_ = v;
    for (DisplayObject* p = this; p; p = p->parent_) {
        p->treeChangedAt_ = v;
        // What a mask lets show is part of the masked object's look.
        if (p->maskedBy_)
            for (const Masked& m : maskedObjects())
                if (m.mask == p && m.object->changedAt_ != v) m.object->stamp(v, true);
    }
}

void DisplayObject::addPlaying(int n) {
    for (DisplayObject* p = this; p; p = p->parent_) p->playingBelow_ += n;
}

void DisplayObject::boundsChanged() {
    // Bounds not known here are not known above either: each bounds are worked out from those
    // below them.
    for (DisplayObject* p = this; p && p->boundsKnown_; p = p->parent_) p->boundsKnown_ = false;
}

void DisplayObject::lookChanged(bool parentBoundsToo) {
    s_changed = true;
    if (parentBoundsToo && parent_) parent_->boundsChanged();
    stamp(newChange(), true);
}

void DisplayObject::contentChanged() {
    boundsChanged();
    lookChanged(false);
}

void DisplayObject::contentPartChanged(const Rectangle& part) {
    s_changed = true;
    seen_.part = seen_.hasPart ? seen_.part.unionWith(part) : part;
    seen_.hasPart = true;
    stamp(newChange(), false);
}

const Rectangle& DisplayObject::localBounds() const {
    if (!boundsKnown_) {
        bounds_ = computeBounds();
        boundsKnown_ = true;
    }
    return bounds_;
}

std::shared_ptr<DisplayObject> DisplayObject::sharedFromThis() const {
    auto p = self_.lock();
    if (!p) throw Error("display object not made with rt::make, or already being destroyed");
    return p;
}

namespace {
// Whether a new value differs from the old one (NaN never equals itself, yet changes nothing).
bool differs(double now, double next) {
    return now != next && !(std::isnan(now) && std::isnan(next));
}
}  // namespace

void DisplayObject::setX(double v) {
    if (!differs(x_, v)) return;
    x_ = v;
    lookChanged(true);
}
void DisplayObject::setY(double v) {
    if (!differs(y_, v)) return;
    y_ = v;
    lookChanged(true);
}
void DisplayObject::setScaleX(double v) {
    if (!differs(scaleX_, v)) return;
    scaleX_ = v;
    lookChanged(true);
}
void DisplayObject::setScaleY(double v) {
    if (!differs(scaleY_, v)) return;
    scaleY_ = v;
    lookChanged(true);
}
void DisplayObject::setRotation(double deg) {
    // Kept within -180..180 as the content reads it back.
    if (std::isfinite(deg)) {
        deg = std::fmod(deg, 360.0);
        if (deg > 180) deg -= 360;
        if (deg < -180) deg += 360;
    }
    if (!differs(rotation_, deg)) return;
    rotation_ = deg;
    lookChanged(true);
}
void DisplayObject::setAlpha(double v) {
    if (!differs(alpha_, v)) return;
    alpha_ = v;
    lookChanged(false);
}
void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    lookChanged(false);
}

Matrix DisplayObject::localMatrix() const {
    if (rotation_ == 0) return Matrix(scaleX_, 0, 0, scaleY_, x_, y_);
    double r = rotation_ * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return Matrix(cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, x_, y_);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.concat(p->localMatrix());
    return m;
}

Point DisplayObject::localToGlobal(const Point& p) const {
    return concatenatedMatrix().transformPoint(p);
}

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

DisplayObject* DisplayObject::mask() const {
    return mask_.lock().get();
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& m) {
    if (auto old = mask_.lock()) {
        old->maskedBy_ = false;
        old->lookChanged(false);  // no longer a mask, it shows
    }
    mask_ = m;
    if (m) {
        m->maskedBy_ = true;
        m->lookChanged(false);
    }
    auto& masked = maskedObjects();
    auto mine = std::find_if(masked.begin(), masked.end(), [this](const Masked& e) { return e.object == this; });
    if (!m) {
        if (mine != masked.end()) masked.erase(mine);
    } else if (mine != masked.end()) {
        mine->mask = m.get();
    } else {
        masked.push_back(Masked{this, m.get()});
    }
    lookChanged(false);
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
