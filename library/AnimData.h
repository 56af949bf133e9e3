#pragma once
#include <functional>
#include <map>
#include <optional>

#include "platform/display/MovieClip.h"

// Per-tick animation of timeline clips: alpha fades with a completion function, and stepping
// a timeline back to its first frame or forward to its last, one frame per tick. Each
// operation listens on the clip itself and lets go when it is done.
class AnimData {
public:
    AnimData() = default;

    // The alpha step per tick when a fade is given no usable step of its own.
    static inline double alphaV = 0.05;

    // Shows Target and raises its alpha by fadeTime per tick (alphaV unless 0 < fadeTime <= 1)
    // from where it stands; above 1 it ends at 1 and afterFunc runs.
    static void fadeIn(rt::MovieClip* Target, std::function<void()> afterFunc = nullptr, double fadeTime = 0);
    // Lowers Target's alpha by fadeTime per tick (alphaV unless 0 < fadeTime < 1); below 0 it
    // is hidden at alpha 0 and afterFunc runs.
    static void fadeOut(rt::MovieClip* Target, std::function<void()> afterFunc = nullptr, double fadeTime = 0);
    // Stops the fade on target where it is, without its completion.
    static void cansel(rt::MovieClip* target);
    // One frame back per tick until frame 1.
    static void rewind(rt::MovieClip* target);
    // One frame forward per tick until the last frame.
    static void forward(rt::MovieClip* target);
    // Forgets every fade and restores the default step.
    static void resetStatics();

private:
    struct FadeRecord {
        std::function<void()> func;
        double fade;
    };
    static void startFade(rt::MovieClip* Target, std::function<void()> afterFunc, double step, bool in);
    static void fadeInTarget(rt::Event& e);
    static void fadeOutTarget(rt::Event& e);
    static void finishFade(rt::Event& e, rt::MovieClip* clip);
    static void paakFadeEvents(rt::Event& e);
    static void paakFadeEvents(rt::DisplayObject* target);
    static void rewFunc(rt::Event& e);
    static void forwFunc(rt::Event& e);

    // Each clip's latest fade, by identity; an empty entry once cancelled.
    static inline std::map<const rt::DisplayObject*, std::optional<FadeRecord>> funcs;
};
