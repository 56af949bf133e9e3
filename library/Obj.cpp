/*
 * Finds, tests and rearranges display objects. get looks a child up by name and tags it with the
 * first of three kinds it casts to; Child's typed accessors answer only for that tag.
 * onAddSomething keeps each watched clip and its function in onAddedHelper, which holds the clip
 * alive. someThingAdded runs the function over the clip's movie-clip subtree on each ADDED event,
 * and unLoaded drops the entry and its listeners when the clip leaves the stage.
 */
#include "Obj.h"

#include "platform/core/Errors.h"
#include "platform/display/Stage.h"
#include "platform/text/TLFTextField.h"
#include "platform/text/TextField.h"

// The tag decides, not a fresh cast: a child tagged Untyped gives null from all three accessors.
rt::MovieClip* Obj::Child::movieClip() const {
    return kind == Kind::MovieClip ? as<rt::MovieClip>() : nullptr;
}
rt::TextField* Obj::Child::textField() const {
    return kind == Kind::TextField ? as<rt::TextField>() : nullptr;
}
rt::TLFTextField* Obj::Child::tlfTextField() const {
    return kind == Kind::TLFTextField ? as<rt::TLFTextField>() : nullptr;
}

rt::DisplayObject* Obj::lookUp(const rt::String& name, rt::DisplayObjectContainer* on) {
    return rt::checked(on, "container")->getChildByName(name);
}

Obj::Child Obj::get(const rt::String& name, rt::DisplayObjectContainer* on) {
    rt::DisplayObject* targ = lookUp(name, on);
    if (!targ) return Child{};
    if (dynamic_cast<rt::MovieClip*>(targ)) return Child{targ, Kind::MovieClip};
    if (dynamic_cast<rt::TextField*>(targ)) return Child{targ, Kind::TextField};
    if (dynamic_cast<rt::TLFTextField*>(targ)) return Child{targ, Kind::TLFTextField};
    return Child{targ, Kind::Untyped};
}

void Obj::remove(rt::DisplayObject* target) {
    // Stopping comes before the null check; a null target skips it and then fails in the checks
    // below.
    if (auto* clip = dynamic_cast<rt::MovieClip*>(target)) {
        try {
            clip->stopAllMovieClips();
        } catch (...) {
            // Stopping is a courtesy; the removal goes on.
        }
    }
    rt::DisplayObject* t = rt::checked(target, "target");
    rt::checked(t->parent(), "parent")->removeChild(t);
}

rt::EventDispatcher* Obj::prepareButton(rt::EventDispatcher* target) {
    if (!target) return nullptr;
    if (auto* clip = dynamic_cast<rt::MovieClip*>(target)) {
        clip->setMouseChildren(false);
        clip->setButtonMode(true);
    }
    return target;
}

bool Obj::imInStage(rt::DisplayObject* targ) {
    // Climbs the parents until one is a Stage (true) or there is none (false); the stage itself
    // has no parent, so it gives false.
    rt::DisplayObjectContainer* par = rt::checked(targ, "target")->parent();
    if (!par) return false;
    if (dynamic_cast<rt::Stage*>(par)) return true;
    return imInStage(par);
}

void Obj::moveToFront(rt::MovieClip* target) {
    auto* par = rt::checked(dynamic_cast<rt::MovieClip*>(rt::checked(target, "target")->parent()), "parent");
    // A swap, not a shift: with four children and target at index 1, target goes to index 3 and
    // the former top child to index 1.
    par->swapChildrenAt(par->getChildIndex(target), par->numChildren() - 1);
}

void Obj::onAddSomething(rt::MovieClip* target, std::function<void(rt::MovieClip*)> onSomthingAdded) {
    rt::checked(target, "target");
    // Watching a clip again replaces its function. The shared pointer keeps the clip alive until
    // unLoaded erases the entry.
    onAddedHelper[target] = Watched{target->sharedAs<rt::MovieClip>(), std::move(onSomthingAdded)};
    target->addEventListener(rt::Event::ADDED, &Obj::someThingAdded);
    target->addEventListener(rt::Event::REMOVED_FROM_STAGE, &Obj::unLoaded);
}

void Obj::someThingAdded(rt::Event& e) {
    auto* target = dynamic_cast<rt::MovieClip*>(e.currentTarget());
    auto it = onAddedHelper.find(target);
    // A clip missing from the map, or one with an empty function, does nothing.
    if (it == onAddedHelper.end() || !it->second.func) return;
    // A copy: the function may watch or forget clips, which changes the map.
    auto func = it->second.func;
    thisIsAdded(target, func);
}

void Obj::thisIsAdded(rt::MovieClip* target, const std::function<void(rt::MovieClip*)>& onAddFunc) {
    // The held reference lets the function take target out of the display list without destroying
    // it mid-walk. numChildren is read on each pass, so children the function adds or removes
    // change the walk.
    auto keep = target->sharedFromThis();
    onAddFunc(target);
    for (int i = 0; i < target->numChildren(); ++i) {
        if (auto* clip = dynamic_cast<rt::MovieClip*>(target->getChildAt(i))) thisIsAdded(clip, onAddFunc);
    }
}

void Obj::unLoaded(rt::Event& e) {
    auto* target = dynamic_cast<rt::MovieClip*>(e.currentTarget());
    if (!target) return;
    // Erasing the entry releases the shared pointer it held.
    onAddedHelper.erase(target);
    target->removeEventListener(rt::Event::ADDED, &Obj::someThingAdded);
    target->removeEventListener(rt::Event::REMOVED_FROM_STAGE, &Obj::unLoaded);
}

void Obj::resetStatics() {
    // Moved out first: a clip that goes with its entry must not find the map half cleared.
    auto watched = std::move(onAddedHelper);
    onAddedHelper.clear();
}

std::vector<rt::DisplayObjectContainer*> Obj::getAllChilds(const rt::String& name, rt::DisplayObjectContainer* onThe) {
    if (!onThe) throw rt::ThrownString(u"whattt???");
    std::vector<rt::DisplayObjectContainer*> founded;
    if (onThe->name() == name) founded.push_back(onThe);
    for (int i = 0; i < onThe->numChildren(); ++i) {
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(onThe->getChildAt(i))) {
            auto inner = getAllChilds(name, c);
            // Matches below each child go before those found so far. Example: for A named n with
            // children B and C also named n, founded becomes [A], then [B, A], then [C, B, A].
            inner.insert(inner.end(), founded.begin(), founded.end());
            founded = std::move(inner);
        }
    }
    return founded;
}
