/*
 * Each fade and each timeline step runs from the clip's own ENTER_FRAME listener, so work advances
 * once per tick with no timer of its own. A fade stores its completion and step in funcs under the
 * clip. fadeInTarget or fadeOutTarget then moves alpha each tick until it passes the end, when
 * finishFade drops the listeners and runs the completion. Leaving the stage drops the fade
 * listeners too, so alpha stays where it stood and the completion never runs.
 */
#include "AnimData.h"

#include "platform/core/Errors.h"

namespace {
// Uses the event's target, not its currentTarget; a target that is not a movie clip fails in
// rt::checked.
rt::MovieClip* clipOf(rt::Event& e) {
    return rt::checked(dynamic_cast<rt::MovieClip*>(e.target()), "clip");
}
}  // namespace

void AnimData::fadeIn(rt::MovieClip* Target, std::function<void()> afterFunc, double fadeTime) {
    // Example: a fadeTime of 0 or 1.5 gives alphaV (0.05 by default), while 1 is kept here but
    // becomes alphaV in fadeOut.
    double step = (fadeTime <= 0 || fadeTime > 1) ? alphaV : fadeTime;
    startFade(Target, std::move(afterFunc), step, true);
}

void AnimData::fadeOut(rt::MovieClip* Target, std::function<void()> afterFunc, double fadeTime) {
    double step = (fadeTime <= 0 || fadeTime >= 1) ? alphaV : fadeTime;
    startFade(Target, std::move(afterFunc), step, false);
}

void AnimData::startFade(rt::MovieClip* Target, std::function<void()> afterFunc, double step, bool in) {
    rt::checked(Target, "Target");
    if (!afterFunc) afterFunc = [] {};
    // A new fade replaces the running one, whose completion never comes.
    paakFadeEvents(Target);
    // Shown before the first tick so the rising alpha can be seen; a fade out changes visibility
    // only when it ends.
    if (in) Target->setVisible(true);
    // Overwrites any earlier record for the clip, so only the newest completion can run.
    funcs[Target] = FadeRecord{std::move(afterFunc), step};
    Target->addEventListener(rt::Event::ENTER_FRAME, in ? &AnimData::fadeInTarget : &AnimData::fadeOutTarget);
    Target->addEventListener(rt::Event::REMOVED_FROM_STAGE,
                             static_cast<void (*)(rt::Event&)>(&AnimData::paakFadeEvents));
}

void AnimData::fadeInTarget(rt::Event& e) {
    rt::MovieClip* clip = clipOf(e);
    // operator[] adds an empty entry for a clip with no record, and an empty entry raises
    // TypeError on that tick.
    auto& record = funcs[clip];
    if (!record) throw rt::TypeError("Cannot access a property or method of a null object reference (fade)");
    clip->setAlpha(clip->alpha() + record->fade);
    if (clip->alpha() > 1) {
        clip->setAlpha(1);
        finishFade(e, clip);
    }
}

void AnimData::fadeOutTarget(rt::Event& e) {
    rt::MovieClip* clip = clipOf(e);
    auto& record = funcs[clip];
    if (!record) throw rt::TypeError("Cannot access a property or method of a null object reference (fade)");
    clip->setAlpha(clip->alpha() - record->fade);
    if (clip->alpha() < 0) {
        clip->setVisible(false);
        clip->setAlpha(0);
        finishFade(e, clip);
    }
}

void AnimData::finishFade(rt::Event& e, rt::MovieClip* clip) {
    // The listeners go first, so a completion that starts a new fade on this clip keeps the
    // listeners that fade adds.
    paakFadeEvents(e);
    // A copy: the completion may start a new fade on the same clip, which replaces the record.
    std::function<void()> func;
    if (auto& record = funcs[clip]) func = record->func;
    try {
        if (func) func();
    } catch (...) {
        // A failing completion ends only itself; the fade counts as finished.
    }
}

void AnimData::paakFadeEvents(rt::Event& e) {
    paakFadeEvents(dynamic_cast<rt::DisplayObject*>(e.target()));
}

// Anything that is not a movie clip, null included, is ignored.
void AnimData::paakFadeEvents(rt::DisplayObject* target) {
    auto* clip = dynamic_cast<rt::MovieClip*>(target);
    if (!clip) return;
    clip->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::fadeInTarget);
    clip->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::fadeOutTarget);
    clip->removeEventListener(rt::Event::REMOVED_FROM_STAGE,
                              static_cast<void (*)(rt::Event&)>(&AnimData::paakFadeEvents));
}

void AnimData::cansel(rt::MovieClip* target) {
    rt::checked(target, "target");
    paakFadeEvents(target);
    // The entry stays as an empty optional rather than being erased; the next fade on the clip
    // replaces it.
    funcs[target] = std::nullopt;
}

void AnimData::rewind(rt::MovieClip* target) {
    rt::checked(target, "target");
    // Both stepping listeners go first, so a clip never steps both ways at once and never gets the
    // same listener twice.
    target->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::forwFunc);
    target->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::rewFunc);
    target->addEventListener(rt::Event::ENTER_FRAME, &AnimData::rewFunc);
}

void AnimData::forward(rt::MovieClip* target) {
    rt::checked(target, "target");
    target->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::rewFunc);
    target->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::forwFunc);
    target->addEventListener(rt::Event::ENTER_FRAME, &AnimData::forwFunc);
}

void AnimData::rewFunc(rt::Event& e) {
    auto* clip = rt::checked(dynamic_cast<rt::MovieClip*>(e.currentTarget()), "clip");
    clip->prevFrame();
    if (clip->currentFrame() == 1) clip->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::rewFunc);
}

void AnimData::forwFunc(rt::Event& e) {
    auto* clip = rt::checked(dynamic_cast<rt::MovieClip*>(e.currentTarget()), "clip");
    clip->nextFrame();
    if (clip->currentFrame() == clip->totalFrames())
        clip->removeEventListener(rt::Event::ENTER_FRAME, &AnimData::forwFunc);
}

void AnimData::resetStatics() {
    alphaV = 0.05;
    funcs.clear();
}
