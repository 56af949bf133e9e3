#include "hosts/desktop/WebKitViewBackend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <string>
#include "hosts/StateWatch.h"
#include "hosts/desktop/DesktopWindow.h"
#include "platform/display/Stage.h"

namespace desktop {

namespace {
// The web view's link back to its backend; cleared when the backend lets the view go, since an
// answer from the web process may come after that.
constexpr const char* kBackendKey = "vorel-backend";

// Resolves once the page has been through two animation frames, i.e. has been painted.
const char* kAfterPaint =
    "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))); return true;";
}  // namespace

WebKitViewBackend::WebKitViewBackend(DesktopWindow& window) : window_(&window) { window.addWebView(this); }

WebKitViewBackend::~WebKitViewBackend() { detach(); }

void WebKitViewBackend::detach() {
    if (!window_) return;
    DesktopWindow* w = window_;
    window_ = nullptr;
    w->removeWebView(this);
    if (view_) {
        GtkWidget* v = view_;
        view_ = nullptr;
        g_object_set_data(G_OBJECT(v), kBackendKey, nullptr);
        gtk_widget_destroy(v);
        g_object_unref(v);
    }
    shown_ = false;
}

void WebKitViewBackend::attach(rt::Stage* stage) {
    if (stage) {
        stage_ = stage->sharedFromThis();
    } else {
        stage_.reset();
    }
    relayout();
}

void WebKitViewBackend::setViewPort(const std::optional<rt::Rectangle>& viewPort) {
    viewPort_ = viewPort;
    relayout();
}

void WebKitViewBackend::loadString(const rt::String& text, const rt::String& mimeType) {
    if (!window_) return;
    if (!view_) {
        view_ = webkit_web_view_new();
        g_object_ref_sink(view_);
        // Shown only while there is somewhere to show it, whatever the window does with its children.
        gtk_widget_set_no_show_all(view_, TRUE);
        g_object_set_data(G_OBJECT(view_), kBackendKey, this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
        gtk_overlay_add_overlay(window_->overlay(), view_);
    }
    std::string body = rt::toUtf8(text);
    std::string mime = mimeType.empty() ? std::string("text/html") : rt::toUtf8(mimeType);
    const char* base = window_->baseUri().c_str();
    if (mime == "text/html") {
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), body.c_str(), base);
    } else {
        GBytes* bytes = g_bytes_new(body.data(), body.size());
        webkit_web_view_load_bytes(WEBKIT_WEB_VIEW(view_), bytes, mime.c_str(), "UTF-8", base);
        g_bytes_unref(bytes);
    }
    relayout();
}

void WebKitViewBackend::onLoadChanged(void*, int event, void* self) {
    auto* b = static_cast<WebKitViewBackend*>(self);
    if (event != WEBKIT_LOAD_FINISHED || !b->window_) return;
    StateWatch& watch = b->window_->watch();
    watch.note("webview loaded");
    // Drivers that wait on states also want to know when the page is on the screen; the question
    // runs in a world of its own, apart from the page's scripts.
    if (watch.logging())
        webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(b->view_), kAfterPaint, -1, nullptr,
                                                       "vorel-host", nullptr, nullptr, &WebKitViewBackend::onPainted,
                                                       nullptr);
}

void WebKitViewBackend::onPainted(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    bool ok = !error;
    if (error) g_error_free(error);
    auto* b = static_cast<WebKitViewBackend*>(g_object_get_data(view, kBackendKey));
    if (!b || !b->window_) return;
    b->window_->watch().note(ok ? "webview painted" : "webview not painted");
}

bool WebKitViewBackend::shouldShow() const {
    return window_ && view_ && !stage_.expired() && viewPort_ && !viewPort_->isEmpty();
}

bool WebKitViewBackend::placement(GdkRectangle& out) const {
    if (!shouldShow()) return false;
    rt::Rectangle r = window_->mapping().toArea(*viewPort_);
    // Whole pixels that cover the rectangle.
    int x0 = static_cast<int>(std::floor(r.x + 1e-6)), y0 = static_cast<int>(std::floor(r.y + 1e-6));
    int x1 = static_cast<int>(std::ceil(r.right() - 1e-6)), y1 = static_cast<int>(std::ceil(r.bottom() - 1e-6));
    out.x = x0;
    out.y = y0;
    out.width = std::max(1, x1 - x0);
    out.height = std::max(1, y1 - y0);
    return true;
}

void WebKitViewBackend::relayout() {
    if (!view_) return;
    bool show = shouldShow();
    if (!show) {
        if (shown_) {
            gtk_widget_hide(view_);
            shown_ = false;
            window_->watch().note("webview hidden");
        }
        return;
    }
    double zoom = window_->webZoom();
    if (std::fabs(webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view_)) - zoom) > 1e-6)
        webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view_), zoom);
    GdkRectangle r;
    placement(r);
    bool moved = !shown_ || r.x != shownX_ || r.y != shownY_ || r.width != shownW_ || r.height != shownH_;
    if (!shown_) gtk_widget_show(view_);
    if (moved) {
        gtk_widget_queue_resize(view_);
        gtk_widget_queue_draw(GTK_WIDGET(window_->overlay()));
    }
    shown_ = true;
    if (moved) {
        shownX_ = r.x;
        shownY_ = r.y;
        shownW_ = r.width;
        shownH_ = r.height;
        rt::Point at = window_->areaToWindow(rt::Point(r.x, r.y));
        int k = window_->pixelRatio();
        char line[200];
        std::snprintf(line, sizeof line, "webview shown %ld %ld %d %d stage %g %g %g %g", std::lround(at.x * k),
                      std::lround(at.y * k), r.width * k, r.height * k, viewPort_->x, viewPort_->y,
                      viewPort_->width, viewPort_->height);
        window_->watch().note(line);
    }
}

}  // namespace desktop
