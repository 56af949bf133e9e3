#pragma once
#include "platform/display/DisplayObjectContainer.h"

namespace rt {

struct StageScaleMode {
    inline static const String SHOW_ALL = u"showAll";
    inline static const String NO_SCALE = u"noScale";
    inline static const String EXACT_FIT = u"exactFit";
    inline static const String NO_BORDER = u"noBorder";
};

struct StageDisplayState {
    inline static const String NORMAL = u"normal";
    inline static const String FULL_SCREEN = u"fullScreen";
    inline static const String FULL_SCREEN_INTERACTIVE = u"fullScreenInteractive";
};

struct StageAlign {
    inline static const String TOP_LEFT = u"TL";
};

class NativeWindow;

class Stage : public DisplayObjectContainer {
public:
    Stage();
    // Under SHOW_ALL the authored size; the screen is given separately in device pixels.
    double stageWidth() const { return stageWidth_; }
    double stageHeight() const { return stageHeight_; }
    void setAuthoredSize(double w, double h) {
        stageWidth_ = w;
        stageHeight_ = h;
    }
    double fullScreenWidth() const { return screenWidth_; }
    double fullScreenHeight() const { return screenHeight_; }
    void setScreenSize(double w, double h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }
    double frameRate() const { return frameRate_; }
    void setFrameRate(double f) { frameRate_ = f; }
    const String& scaleMode() const { return scaleMode_; }
    void setScaleMode(const String& m) { scaleMode_ = m; }
    const String& align() const { return align_; }
    void setAlign(const String& a) { align_ = a; }
    const String& displayState() const { return displayState_; }
    void setDisplayState(const String& s);
    // The pointer in stage coordinates.
    double stageMouseX() const { return mouseX_; }
    double stageMouseY() const { return mouseY_; }
    void setPointer(double x, double y) {
        mouseX_ = x;
        mouseY_ = y;
    }
    NativeWindow* nativeWindow() const { return window_; }
    void setNativeWindow(NativeWindow* w) { window_ = w; }

    // The shown-all mapping from stage units to screen pixels.
    double showAllScale() const;
    Point showAllOffset() const;

    // The stage areas (stage coordinates) whose pixels may differ from what the previous call
    // saw: where objects that changed, moved, came or went since then were and are, each cut to
    // its masks' area. The first call, and the first after forgetChangedAreas(), says
    // everything. Each call takes what changed since the previous one, so the stage has one
    // reader of these (the window's picture). Only what changed is looked at.
    struct ChangedAreas {
        bool everything = false;
        std::vector<Rectangle> areas;
        bool none() const { return !everything && areas.empty(); }
    };
    ChangedAreas takeChangedAreas();
    void forgetChangedAreas() { looked_ = false; }

private:
    struct Clip {
        bool on = false;
        Rectangle area;
    };
    struct Look;
    void lookAt(DisplayObject& o, const Matrix& parentToStage, bool covered, bool shownAbove, Clip clip, Look& look);
    // The stage area that o's masks and its ancestors' masks leave showing.
    Clip clipOf(const DisplayObject& o) const;

    uint64_t lookedAt_ = 0;
    bool looked_ = false;
    double stageWidth_ = 1024, stageHeight_ = 768;
    double screenWidth_ = 1024, screenHeight_ = 768;
    double frameRate_ = 24;
    double mouseX_ = 0, mouseY_ = 0;
    String scaleMode_ = StageScaleMode::SHOW_ALL;
    String align_;
    String displayState_ = StageDisplayState::NORMAL;
    NativeWindow* window_ = nullptr;
};

}  // namespace rt
