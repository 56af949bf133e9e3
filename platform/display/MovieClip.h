#pragma once
// Timeline clips. Frames count from 1. A clip with more than one frame plays from the moment it
// is built and loops at its end, until code stops or moves it; nextFrame, prevFrame and
// gotoAndStop leave it stopped. A frame entered by the timeline's own advance runs its script in
// the tick's timeline phase; a frame entered by a call (gotoAndStop, nextFrame, ...) runs its
// script after the handler that made the call has returned, never inside the call.
#include <functional>
#include <map>

#include "platform/display/Sprite.h"

namespace rt {

struct FrameLabel {
    String name;
    int frame;
};

class MovieClip : public Sprite {
public:
    MovieClip();
    explicit MovieClip(const String& linkage);
    ~MovieClip() override;

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const { return totalFrames_; }
    bool isPlaying() const { return playing_; }
    std::vector<FrameLabel> currentLabels() const;
    String currentLabel() const;

    void play();
    void stop();
    void nextFrame();
    void prevFrame();
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    void gotoAndStop(const String& label);
    void gotoAndPlay(const String& label);
    void stopAllMovieClips();

    // f runs on entering frame index + 1; replaces a script already there; null removes it.
    void addFrameScript(int index, std::function<void()> f);

    // The player's timeline phase: every playing clip on the stage moves one frame.
    static void advanceTimelines(DisplayObjectContainer& root);
    // Runs the scripts of frames entered by calls; the dispatcher calls this when the outermost
    // dispatch ends, and the player after each phase.
    static void runPendingScripts();
    // Forgets the scripts still waiting to run.
    static void resetStatics();

private:
    void enterFrame(int frame, bool byCall);
    void setPlaying(bool playing);
    int labelFrame(const String& label) const;
    int totalFrames_ = 1;
    int currentFrame_ = 1;
    bool playing_ = false;
    std::map<int, std::function<void()>> scripts_;
};

}  // namespace rt
