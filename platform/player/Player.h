#pragma once
// The player owns the stage and the clock and runs the frame tick. The order of one tick is
// fixed, and the content's timing depends on it:
//   1. tick hooks (the null audio sink consumes samples up to the new time)
//   2. due timers, in due order, each at most once (Timer.h says why)
//   3. queued tasks (load completions, sound ends), in the order posted
//   4. timeline advance of the playing clips on the stage (parents before children), running
//      the scripts of the frames they enter
//   5. ENTER_FRAME to every listening display object, on or off the stage, in the order in
//      which the objects started listening (each object's listeners in the order added)
//   6. a render, when anything drawn changed
// Frame scripts of frames entered by calls run when the handler that made the call returns
// (at the end of the outermost dispatch, or at the end of the phase). Input and window events
// are delivered between ticks.
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/art/ArtFile.h"
#include "platform/display/Stage.h"

namespace rt {

class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The player of this process (the last one made and not yet destroyed).
    static Player* current();

    // Takes the art's stage size, frame rate and symbols.
    void useArt(ArtDocument art);
    // Builds the document symbol (its class linked by name) as the stage's child.
    std::shared_ptr<DisplayObject> startDocument();
    const String& documentSymbol() const { return documentSymbol_; }

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stageShared() const { return stage_; }

    double frameRate() const { return stage_->frameRate(); }
    double frameIntervalMs() const { return 1000.0 / frameRate(); }
    double now() const { return now_; }
    long long frameCount() const { return frames_; }

    // Virtual clock: run n ticks, each one frame interval later.
    void tick(int n = 1);
    // Virtual clock: let ms pass, running every tick that falls due.
    void advance(double ms);
    // Real clock: the host reports the monotonic time; due ticks run (a long stall runs a few
    // ticks, not a burst).
    void pump(double realNowMs);

    // The program asked to end (NativeApplication.exit comes here unless the host installed a
    // handler of its own, which calls this once its window and audio are closed): no tick runs
    // afterwards, and the host ends the process with the code.
    void requestExit(int code);
    std::optional<int> exitCode() const { return exitCode_; }

    // Input, in stage coordinates, delivered between ticks. Touch points make TouchEvents only
    // while Multitouch.inputMode is TOUCH_POINT; the primary one makes mouse events in any mode.
    void mouseMove(double x, double y);
    void mouseDown(double x, double y);
    void mouseUp(double x, double y);
    void mouseWheel(double x, double y, int delta);
    // Touch points; the first finger down while none is down also makes the mouse events.
    void touchBegin(int id, double x, double y);
    void touchMove(int id, double x, double y);
    void touchEnd(int id, double x, double y);
    // Convenience: press and release at one point.
    void tap(double x, double y);

    // The interactive object under a stage point (the stage when nothing else is hit).
    DisplayObject* hitTarget(double x, double y);

    // Whether the stage needs drawing (something changed since the last call).
    bool takeRenderRequest() { return DisplayObject::takeChanged(); }
    void setRenderCallback(std::function<void()> cb) { renderCallback_ = std::move(cb); }

private:
    void runTick();
    void endPhase();
    void dispatchMouse(const String& type, DisplayObject* target, double x, double y, int delta = 0);
    void dispatchTouch(const String& type, int id, bool primary, double x, double y);
    std::shared_ptr<Stage> stage_;
    String documentSymbol_;
    double now_ = 0;
    double nextTickAt_ = 0;
    long long frames_ = 0;
    bool realClockStarted_ = false;
    bool virtualClock_ = true;
    double realOffset_ = 0;
    std::weak_ptr<DisplayObject> pressed_;
    int primaryTouch_ = -1;
    std::optional<int> exitCode_;
    std::function<void()> renderCallback_;
    Player* previous_ = nullptr;
};

}  // namespace rt
