#pragma once
// A StageWebView drawn by a real WebKitGTK view that floats over the window's drawing area,
// on the stage rectangle of the view port as the window shows the stage. The WebKit view is
// made at the first document or when the window prepares it, hidden while the view port is
// null or the view is detached, and dropped when the window closes;
// a backend that outlives its window (the content keeps its view for the whole run) then
// does nothing.
#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/geom/Geom.h"
#include "platform/system/WebViewBackend.h"

namespace rt {
class DisplayObject;
}

namespace desktop {

class DesktopWindow;

class WebKitViewBackend : public rt::WebViewBackend {
public:
    explicit WebKitViewBackend(DesktopWindow& window);
    ~WebKitViewBackend() override;

    void attach(rt::Stage* stage) override;
    void setViewPort(const std::optional<rt::Rectangle>& viewPort) override;
    void loadString(const rt::String& text, const rt::String& mimeType) override;

    // Starts the web engine ahead of the first text page, which would otherwise wait for it:
    // the view is made and an empty page loaded into it, out of sight.
    void prepare();

    // Finds out, in the background, whether the web engine's sandbox can start; the first view
    // waits for the answer a short while at most, and runs without the sandbox past it.
    static void probeSandbox();

    // The window calls these: after the stage moved or scaled in it, and when it closes.
    void relayout();
    void detach();

    GtkWidget* widget() const { return view_; }
    // Where the view stands in the overlay now, in the window's logical pixels.
    bool placement(GdkRectangle& out) const;

private:
    bool shouldShow() const;
    static void onLoadChanged(void* view, int event, void* self);
    static void onPainted(GObject* view, GAsyncResult* result, gpointer self);

    DesktopWindow* window_;
    GtkWidget* view_ = nullptr;
    std::weak_ptr<rt::DisplayObject> stage_;
    std::optional<rt::Rectangle> viewPort_;
    bool shown_ = false;
    int shownX_ = 0, shownY_ = 0, shownW_ = 0, shownH_ = 0;
};

}  // namespace desktop
