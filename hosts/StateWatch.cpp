#include "hosts/StateWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/MainAnim.h"
#include "app/events/PageEvent.h"
#include "contents/Contents.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/player/Player.h"

namespace {
// The instance name of the intro clip in the book's document.
const rt::String kIntroName = u"intro_mc";

rt::Rectangle intersect(const rt::Rectangle& a, const rt::Rectangle& b) {
    double l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
    double r = std::min(a.right(), b.right()), d = std::min(a.bottom(), b.bottom());
    return rt::Rectangle(l, t, std::max(0.0, r - l), std::max(0.0, d - t));
}

// The part of an object the stage shows: its bounds within the stage and within the masks of
// it and its ancestors. A row taller than its list shows only a part, which a press reaches.
rt::Rectangle shownPart(rt::DisplayObject* o, rt::Stage* stage) {
    rt::Rectangle part = intersect(o->getBounds(stage), rt::Rectangle(0, 0, stage->stageWidth(), stage->stageHeight()));
    for (rt::DisplayObject* p = o; p && !part.isEmpty(); p = p->parent())
        if (rt::DisplayObject* m = p->mask()) part = intersect(part, m->getBounds(stage));
    return part;
}

bool isAncestor(const rt::DisplayObject* ancestor, const rt::DisplayObject* o) {
    for (const rt::DisplayObject* p = o; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// The background stands on its home frame, the frame of its first label.
bool backgroundHome() {
    auto* background = app::MainAnim::ME.get();
    if (!background) return false;
    auto labels = background->currentLabels();
    return !labels.empty() && background->currentFrame() == labels.front().frame;
}

// The page area has finished opening on the page it was asked for.
bool areaOpen() {
    auto* area = pageManager::PageAnim::ME.get();
    return area && area->visible() && pageManager::PageAnim::opensShownPage() &&
           area->currentFrame() == area->totalFrames();
}
}  // namespace

StateWatch::StateWatch(rt::Player& player) : player_(player) {
    hook_ = rt::Runtime::addTickHook([this](double) { onTick(); });
}

StateWatch::~StateWatch() {
    rt::Runtime::removeTickHook(hook_);
}

bool StateWatch::logRequested() {
    const char* v = std::getenv("VOREL_STATE_LOG");
    return v && *v && std::strcmp(v, "0") != 0;
}

void StateWatch::note(const std::string& text) const {
    if (!logging_) return;
    std::fprintf(stderr, "state: %s\n", rt::printable(text).c_str());
    std::fflush(stderr);
}

void StateWatch::start() {
    if (started_) return;
    started_ = true;
    for (const auto& top : player_.stage().children()) {
        auto* doc = dynamic_cast<rt::DisplayObjectContainer*>(top.get());
        if (rt::DisplayObject* intro = doc ? doc->getChildByName(kIntroName) : nullptr) {
            intro_ = intro->sharedFromThis();
            break;
        }
    }
    state_ = "intro";
    ++serial_;
    note(state_);
    if (listener_) listener_(state_);
}

std::string StateWatch::current() const {
    if (auto intro = intro_.lock(); intro && intro->stage()) return "intro";
    rt::String id = app::events::PageEvent::currentPage();
    if (id == contents::Contents::homeID) {
        auto* area = pageManager::PageAnim::ME.get();
        return backgroundHome() && area && !area->visible() ? "home" : std::string();
    }
    auto shown = pageManager::PageManager::myPage;
    if (!shown || shown->id != id || !areaOpen()) return std::string();
    std::string type = rt::toUtf8(shown->type);
    return "page " + rt::toUtf8(id) + (type.empty() ? std::string() : " " + type);
}

void StateWatch::onTick() {
    // At the start of a tick: what the last one left, and drew.
    if (!started_) return;
    std::string now = current();
    if (now.empty()) {
        between_ = true;
        return;
    }
    if (!between_ && now == state_) return;
    between_ = false;
    state_ = now;
    ++serial_;
    report();
    if (listener_) listener_(state_);
}

void StateWatch::report() const {
    if (!logging_ || state_.empty()) return;
    note(state_);
    if (state_ == "intro") return;
    for (const Target& t : targets()) {
        rt::Point v = toView_ ? toView_(t.stage) : t.stage;
        std::fprintf(stderr, "target: %s %s %ld %ld\n", t.kind.c_str(), rt::printable(t.name).c_str(), std::lround(v.x),
                     std::lround(v.y));
    }
    std::fflush(stderr);
}

bool StateWatch::reachable(rt::DisplayObject* o, const rt::Point& at) const {
    rt::DisplayObject* hit = player_.hitTarget(at.x, at.y);
    if (!hit || hit == &player_.stage()) return false;
    return isAncestor(o, hit) || isAncestor(hit, o);
}

void StateWatch::collect(rt::DisplayObject* o, std::vector<Target>& out) const {
    if (!o->visible() || o->alpha() <= 0 || o->isMask()) return;
    auto centre = [](rt::DisplayObject* d, rt::Stage* stage) {
        rt::Rectangle b = d->getBounds(stage);
        return rt::Point(b.x + b.width / 2, b.y + b.height / 2);
    };
    rt::Stage* stage = &player_.stage();
    if (o != stage && o->hasEventListener(rt::MouseEvent::CLICK)) {
        rt::Point c = centre(o, stage);
        if (reachable(o, c)) out.push_back({"button", rt::toUtf8(o->name()), c});
    }
    auto* c = dynamic_cast<rt::DisplayObjectContainer*>(o);
    if (!c) return;
    // A list that takes the release on itself picks the row under the pointer. Its rows are
    // numbered as the reader sees them: top first, then right to left as the rows read.
    if (o != stage && o->hasEventListener(rt::MouseEvent::MOUSE_UP)) {
        std::vector<rt::Point> rows;
        for (const auto& child : c->children()) {
            if (!child->visible() || child->alpha() <= 0) continue;
            rt::Rectangle part = shownPart(child.get(), stage);
            if (part.isEmpty()) continue;
            rt::Point at(part.x + part.width / 2, part.y + part.height / 2);
            if (reachable(child.get(), at)) rows.push_back(at);
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const rt::Point& a, const rt::Point& b) { return a.y != b.y ? a.y < b.y : a.x > b.x; });
        for (size_t i = 0; i < rows.size(); ++i) out.push_back({"row", std::to_string(i), rows[i]});
    }
    for (const auto& child : c->children()) collect(child.get(), out);
}

std::vector<StateWatch::Target> StateWatch::targets() const {
    std::vector<Target> out;
    collect(&player_.stage(), out);
    return out;
}
