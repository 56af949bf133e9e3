#include "hosts/desktop/WebKitViewBackend.h"

#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>

#include "hosts/StateWatch.h"
#include "hosts/desktop/DesktopWindow.h"
#include "platform/core/BookFile.h"
#include "platform/core/Trace.h"
#include "platform/display/Stage.h"

namespace desktop {

namespace {
// The web view's link back to its backend; cleared when the backend lets the view go, since an
// answer from the web process may come after that.
constexpr const char* kBackendKey = "vorel-backend";

// Resolves once the page has been through two animation frames, i.e. has been painted.
const char* kAfterPaint =
    "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))); return true;";

// A text page comes from the book, and a book is a folder that anyone can make and pass on: its
// documents are shown, but they run no script of their own, reach no network and read nothing
// outside the folder. Everything they name is served from the book folder through a scheme of
// our own, which follows `..` and symbolic links and refuses what leads out; the policy below
// lets a document load from that scheme (and inline data) only, and stops its scripts, including
// `javascript:` addresses. The host's own questions to the page (kAfterPaint) run in a world of
// their own and are not held by it.
constexpr const char* kScheme = "vorel-book";
constexpr const char* kBookBase = "vorel-book://book/";
constexpr const char* kPolicy = "default-src vorel-book: data: 'unsafe-inline'; script-src 'none'; object-src 'none'";

bool isBookUri(const char* uri) {
    return g_str_has_prefix(uri, "vorel-book:") || std::strcmp(uri, "about:blank") == 0 ||
           std::strcmp(uri, "about:srcdoc") == 0;
}

void refuse(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* why) {
    GError* error = g_error_new_literal(G_IO_ERROR, code, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// A file of the book, asked for by a document in the web view.
void serveBookFile(WebKitURISchemeRequest* request, gpointer) {
    gchar* decoded = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
    if (!decoded) {
        refuse(request, G_IO_ERROR_INVALID_ARGUMENT, "not a file name");
        return;
    }
    std::string named = decoded;
    g_free(decoded);
    // The address's path starts at the book folder.
    named.erase(0, named.find_first_not_of('/'));
    rt::BookFile file = rt::BookFile::open(named, rt::BookFile::Kind::Page);
    if (!file) {
        // Said on stderr as every other load of the book's files that fails.
        const GIOErrorEnum code = file.failure() == rt::BookFile::Failure::Refused   ? G_IO_ERROR_PERMISSION_DENIED
                                  : file.failure() == rt::BookFile::Failure::Missing ? G_IO_ERROR_NOT_FOUND
                                                                                     : G_IO_ERROR_FAILED;
        rt::warn("text page: " + named + ": " + file.reason());
        refuse(request, code, file.reason().c_str());
        return;
    }
    // Served from the descriptor that was checked, never by opening the name again.
    const int fd = ::dup(file.fd());
    if (fd < 0) {
        refuse(request, G_IO_ERROR_FAILED, "cannot be read");
        return;
    }
    GInputStream* in = g_unix_input_stream_new(fd, TRUE);
    gchar* type = g_content_type_guess(named.c_str(), nullptr, 0, nullptr);
    gchar* mime = g_content_type_get_mime_type(type);
    webkit_uri_scheme_request_finish(request, in, static_cast<gint64>(file.size()), mime);
    g_free(mime);
    g_free(type);
    g_object_unref(in);
}

// Whether the engine's sandbox can start here: "" when it can, else why not. WebKit starts its
// web process through bubblewrap, and when bubblewrap cannot make its namespaces (a container
// that allows no new ones, or a system without unprivileged user namespaces) the engine ends the
// whole program. Bubblewrap is asked once beforehand, with the namespaces the engine asks for
// and a trivial command, off the main thread while the intro plays.
std::shared_future<std::string>& sandboxProbe() {
    static std::shared_future<std::string> probe =
        std::async(std::launch::async, [] {
            const char* argv[] = {"bwrap",
                                  "--unshare-pid",
                                  "--unshare-uts",
                                  "--unshare-ipc",
                                  "--unshare-net",
                                  "--die-with-parent",
                                  "--ro-bind",
                                  "/",
                                  "/",
                                  "true",
                                  nullptr};
            gchar* err = nullptr;
            gint status = 0;
            GError* error = nullptr;
            std::string why;
            if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                              GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr,
                              &err, &status, &error)) {
                why = error->message;
                g_error_free(error);
            } else if (!g_spawn_check_wait_status(status, nullptr)) {
                why = err && *err ? g_strstrip(err) : "bwrap failed";
            }
            g_free(err);
            return why;
        }).share();
    return probe;
}

// One context for every text page: nothing it keeps (cookies, storage, caches) goes to disk, so
// nothing of one run's pages is there in the next. Its web process runs in the engine's sandbox,
// so that a fault in the engine that a book's document reaches stays contained as well.
WebKitWebContext* bookContext() {
    static WebKitWebContext* context = [] {
        WebKitWebContext* c = webkit_web_context_new_ephemeral();
        if (std::string why = sandboxProbe().get(); why.empty()) {
            webkit_web_context_set_sandbox_enabled(c, TRUE);
        } else {
            rt::warn("text pages run without the web engine's sandbox: bubblewrap cannot start here (" + why + ")");
        }
        webkit_web_context_register_uri_scheme(c, kScheme, &serveBookFile, nullptr, nullptr);
        return c;
    }();
    return context;
}

WebKitSettings* bookSettings() {
    WebKitSettings* settings = webkit_settings_new();
    // Script elements and inline handlers are dropped as the document is read.
    webkit_settings_set_enable_javascript_markup(settings, FALSE);
#if WEBKIT_CHECK_VERSION(2, 42, 0)
    // Link hints open connections and look names up without loading anything, so the policy does
    // not hold them. (Prefetching the names of links is off by default.)
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const char* id = webkit_feature_get_identifier(feature);
        if (std::strcmp(id, "LinkPreconnect") == 0 || std::strcmp(id, "LinkDNSPrefetch") == 0)
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
#endif
    return settings;
}

// Links and refreshes may go to another document of the book; anything else stays where it is.
// What the view cannot show is not saved either. A form is never sent: a book's documents are
// files, with nobody to answer one, and a form whose action was a `javascript:` address lost it
// when the document was read without scripts, so it would send the page to the book folder.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
            return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    if (kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED) {
        rt::warn("text page: a form is not sent: a book's page has nowhere to send it");
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && isBookUri(uri)) return FALSE;
    rt::warn(std::string("text page: refused to open ") + (uri ? uri : "(nothing)") + ": not a file of the book");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The view offers no menu of its own (opening or saving what a link names would go around the
// rules above).
gboolean noContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}
}  // namespace

void WebKitViewBackend::probeSandbox() {
    sandboxProbe();
}

WebKitViewBackend::WebKitViewBackend(DesktopWindow& window) : window_(&window) {
    window.addWebView(this);
}

WebKitViewBackend::~WebKitViewBackend() {
    detach();
}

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
        WebKitSettings* settings = bookSettings();
        view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", bookContext(), "settings", settings,
                                        "default-content-security-policy", kPolicy, nullptr));
        g_object_unref(settings);
        g_object_ref_sink(view_);
        // Shown only while there is somewhere to show it, whatever the window does with its children.
        gtk_widget_set_no_show_all(view_, TRUE);
        g_object_set_data(G_OBJECT(view_), kBackendKey, this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
        g_signal_connect(view_, "context-menu", G_CALLBACK(noContextMenu), nullptr);
        gtk_overlay_add_overlay(window_->overlay(), view_);
    }
    std::string body = rt::toUtf8(text);
    std::string mime = mimeType.empty() ? std::string("text/html") : rt::toUtf8(mimeType);
    const char* base = kBookBase;
    if (mime == "text/html") {
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), body.c_str(), base);
    } else {
        GBytes* bytes = g_bytes_new(body.data(), body.size());
        webkit_web_view_load_bytes(WEBKIT_WEB_VIEW(view_), bytes, mime.c_str(), "UTF-8", base);
        g_bytes_unref(bytes);
    }
    relayout();
}

void WebKitViewBackend::prepare() {
    loadString(rt::String(), u"text/html");
}

void WebKitViewBackend::onLoadChanged(void*, int event, void* self) {
    auto* b = static_cast<WebKitViewBackend*>(self);
    // Only the content's documents are told (the prepared empty page comes before any stage).
    if (event != WEBKIT_LOAD_FINISHED || !b->window_ || b->stage_.expired()) return;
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
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    bool ok = !error;
    if (error) g_error_free(error);
    auto* b = static_cast<WebKitViewBackend*>(g_object_get_data(view, kBackendKey));
    if (!b || !b->window_) return;
    b->window_->watch().note(ok ? "webview painted" : "webview not painted");
}

bool WebKitViewBackend::shouldShow() const {
    // The view is drawn over the stage at full strength, so it waits for the page area to have
    // opened: shown earlier, its text would stand in the fading area under the titles of the
    // page before.
    return window_ && view_ && !stage_.expired() && viewPort_ && !viewPort_->isEmpty() && !window_->watch().settling();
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
                      std::lround(at.y * k), r.width * k, r.height * k, viewPort_->x, viewPort_->y, viewPort_->width,
                      viewPort_->height);
        window_->watch().note(line);
    }
}

}  // namespace desktop
