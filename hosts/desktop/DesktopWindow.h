#pragma once
// The book in a GTK 3 window. The window plays the device's screen (ViewMapping): the stage is
// drawn with the cairo renderer into a picture at the monitor's own pixel density, only when the
// player says something changed, and the picture is what every expose paints. The player runs
// on the monotonic clock from a GLib timeout armed for the next frame. Pointer, touch and keys go
// to the player and to the application object; focus and minimising become ACTIVATE and
// DEACTIVATE. Web views float over the drawing area in a GtkOverlay.
#include <cairo.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/ViewMapping.h"
#include "hosts/desktop/WindowPicture.h"
#include "platform/core/Trackable.h"
#include "platform/events/Event.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/NativeWindow.h"

class StateWatch;

namespace rt {
class Player;
}

namespace desktop {

class WebKitViewBackend;

class DesktopWindow : public rt::Trackable {
public:
    DesktopWindow(rt::Player& player, StateWatch& watch, const std::filesystem::path& bookDir,
                  const rt::DeviceProfile& device);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Shows the window and runs the main loop until the window is closed or the program asks
    // to exit; returns the exit code (0 for a closed window, 1 for one that showed why its book
    // cannot be opened).
    int run();
    // Ends the main loop with `code`; the first request wins.
    void requestExit(int code);
    // Covers the stage with a message that the book cannot be shown and why.
    void showError(const std::string& why);

    ViewMapping mapping() const;
    // A stage point, or a point of the drawing area, in the toplevel window's logical pixels.
    rt::Point stageToWindow(const rt::Point& stagePoint) const;
    rt::Point areaToWindow(const rt::Point& areaPoint) const;
    // Display pixels per logical pixel (2 on a doubled high-density screen). The state lines give
    // places in display pixels, as screenshots and synthesized pointer events count them.
    int pixelRatio() const;

    // What the web views need of the window.
    GtkOverlay* overlay() const { return GTK_OVERLAY(overlay_); }
    StateWatch& watch() const { return watch_; }
    // The zoom that shows a web page at the size it would have on the device's screen.
    double webZoom() const;
    void addWebView(WebKitViewBackend* view);
    void removeWebView(WebKitViewBackend* view);
    // The web view the content's next StageWebView draws through: the one prepared while the
    // intro plays, or a new one.
    std::shared_ptr<WebKitViewBackend> takeWebView();

private:
    void pump();
    void schedule();
    // Brings the picture up to date with the stage: only the changed areas, or all of it.
    void renderFrame();
    bool ensurePicture();
    void layoutChanged();
    void setActive(bool active);
    void sendKey(const rt::String& type, uint32_t keyCode, uint32_t charCode, bool back);
    bool inScreen(double x, double y) const;
    void onStageResize(rt::Event& e);
    void closeDown();

    static gboolean onTimeout(gpointer self);
    static gboolean onDraw(GtkWidget* w, cairo_t* cr, gpointer self);
    static void onSizeAllocate(GtkWidget* w, GdkRectangle* alloc, gpointer self);
    static void onScaleFactor(GObject* o, GParamSpec* p, gpointer self);
    static gboolean onButton(GtkWidget* w, GdkEventButton* e, gpointer self);
    static gboolean onMotion(GtkWidget* w, GdkEventMotion* e, gpointer self);
    static gboolean onScroll(GtkWidget* w, GdkEventScroll* e, gpointer self);
    static gboolean onTouch(GtkWidget* w, GdkEventTouch* e, gpointer self);
    static gboolean onKey(GtkWidget* w, GdkEventKey* e, gpointer self);
    static gboolean onFocus(GtkWidget* w, GdkEventFocus* e, gpointer self);
    static gboolean onWindowState(GtkWidget* w, GdkEventWindowState* e, gpointer self);
    static gboolean onDelete(GtkWidget* w, GdkEvent* e, gpointer self);
    static void onDestroyed(GtkWidget* w, gpointer self);
    static gboolean onChildPosition(GtkOverlay* o, GtkWidget* child, GdkRectangle* out, gpointer self);
    static gboolean onScreenshotSignal(gpointer self);
    static gboolean onErrorDrawn(GtkWidget* w, cairo_t* cr, gpointer self);
    void writeScreenshot();

    rt::Player& player_;
    StateWatch& watch_;
    rt::DeviceProfile device_;
    rt::NativeWindow nativeWindow_;

    GtkWidget* window_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* area_ = nullptr;
    GMainLoop* loop_ = nullptr;
    guint timeout_ = 0;
    double nextDueMs_ = 0;
    bool ranTick_ = false;

    // The stage as last drawn, at the monitor's pixel density; exposes paint from it.
    WindowPicture picture_;

    int noticedWidth_ = -1, noticedHeight_ = -1;
    bool pressed_ = false;
    // Touch sequences are opaque to GDK's users; the content wants small ids.
    std::map<const void*, int> touches_;
    int nextTouch_ = 1;
    double scrollAccum_ = 0;
    bool focused_ = true;
    bool iconified_ = false;
    bool active_ = true;
    std::optional<int> exitCode_;
    std::vector<WebKitViewBackend*> webViews_;
    std::shared_ptr<WebKitViewBackend> spareWebView_;
    bool exposed_ = false;
    bool spareMade_ = false;
    GtkWidget* error_ = nullptr;
    // A window closed on a book it could not open ends the program as failed.
    int closingCode() const { return error_ ? 1 : 0; }
    // The error state line, told once the message has been drawn.
    std::string errorNote_;

    // Test drivers: SIGUSR2 writes what the window shows to VOREL_SCREENSHOT_DIR/shot-N.png.
    std::string screenshotDir_;
    int screenshots_ = 0;
    guint signalSource_ = 0;

    // Frame timings for VOREL_FRAME_LOG: the tick work and the drawing of the frame, and when
    // each frame and each pointer press and release came, in ms since the window was made.
    bool frameLog_ = false;
    double openedMs_ = 0;
    double drawMs_ = 0;
    std::string drawnWhat_;
};

}  // namespace desktop
