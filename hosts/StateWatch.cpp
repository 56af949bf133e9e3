#include "hosts/StateWatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "app/events/AppEvents.h"
#include "app/events/PageEvent.h"
#include "contents/Contents.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/player/Player.h"

namespace {
// Ticks without a redraw that count as "at rest", and the longest wait for that (in seconds of
// frames) on a screen that never stops moving.
constexpr int kQuietTicks = 3;
constexpr double kMaxSettleSeconds = 3;
// The instance name of the intro clip in the book's document.
const rt::String kIntroName = u"intro_mc";

bool isAncestor(const rt::DisplayObject* ancestor, const rt::DisplayObject* o) {
    for (const rt::DisplayObject* p = o; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}
}  // namespace

StateWatch::StateWatch(rt::Player& player) : player_(player) {
    hook_ = rt::Runtime::addTickHook([this](double) { onTick(); });
}

StateWatch::~StateWatch() { rt::Runtime::removeTickHook(hook_); }

bool StateWatch::logRequested() {
    const char* v = std::getenv("VOREL_STATE_LOG");
    return v && *v && std::strcmp(v, "0") != 0;
}

void StateWatch::note(const std::string& text) const {
    if (!logging_) return;
    std::fprintf(stderr, "state: %s\n", text.c_str());
    std::fflush(stderr);
}

void StateWatch::start() {
    if (started_) return;
    started_ = true;
    player_.stage().addEventListener(app::events::AppEvents::MAIN_ANIM_READY, this, &StateWatch::onReady);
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

void StateWatch::onReady(rt::Event&) {
    if (auto intro = intro_.lock(); intro && intro->stage()) return;
    pending_ = true;
    quietTicks_ = 0;
    pendingTicks_ = 0;
}

void StateWatch::onTick() {
    bool drew = renderedThisTick_;
    renderedThisTick_ = false;
    if (!pending_) return;
    // The ready event comes in the middle of a tick; count whole ticks after it.
    if (pendingTicks_++ == 0) return;
    quietTicks_ = drew ? 0 : quietTicks_ + 1;
    if (quietTicks_ >= kQuietTicks || pendingTicks_ >= kMaxSettleSeconds * player_.frameRate()) settle();
}

void StateWatch::settle() {
    pending_ = false;
    rt::String id = app::events::PageEvent::currentPage();
    if (id == contents::Contents::homeID) {
        state_ = "home";
    } else {
        auto page = contents::Contents::getPage(id);
        std::string type = page ? rt::toUtf8(page->type) : std::string();
        state_ = "page " + rt::toUtf8(id) + (type.empty() ? std::string() : " " + type);
    }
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
        std::fprintf(stderr, "target: %s %s %ld %ld\n", t.kind.c_str(), t.name.c_str(), std::lround(v.x),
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
    // A list that takes the release on itself picks the row under the pointer.
    bool list = o != stage && o->hasEventListener(rt::MouseEvent::MOUSE_UP);
    int index = 0;
    for (const auto& child : c->children()) {
        if (list && child->visible() && child->alpha() > 0) {
            rt::Point at = centre(child.get(), stage);
            if (reachable(child.get(), at)) out.push_back({"row", std::to_string(index), at});
        }
        ++index;
        collect(child.get(), out);
    }
}

std::vector<StateWatch::Target> StateWatch::targets() const {
    std::vector<Target> out;
    collect(&player_.stage(), out);
    return out;
}
