/*
 * Shows the player's stage in a GTK window and passes the window's input, focus and size back to
 * the player. The constructor builds a window with an overlay above a drawing area and connects
 * its handlers. It also installs itself as the player's render callback, the application's exit
 * handler and the web-view factory; the destructor undoes these. run() pumps once; then a one-shot
 * GLib timeout calls pump() and schedule() in turn until requestExit() quits the loop. pump()
 * advances the player and keeps nextDueMs_ in step with the frame interval. renderFrame() updates
 * picture_ and queues only the changed region, which onDraw() then copies to the screen; every
 * input handler ignores input once an exit code is set.
 */
#include "hosts/desktop/DesktopWindow.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "hosts/StateWatch.h"
#include "hosts/desktop/WebKitViewBackend.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/player/Player.h"
#include "platform/system/Keyboard.h"
#include "platform/system/NativeApplication.h"
#include "platform/system/StageWebView.h"

namespace desktop {

namespace {
// GLib's monotonic clock counts microseconds; this turns them into milliseconds.
double nowMs() {
    return static_cast<double>(g_get_monotonic_time()) / 1000.0;
}

// The key codes the content may compare with (the desktop runtime's numbering).
uint32_t keyCodeOf(guint keyval) {
    // Letters compare in upper case, so a and A both give 'A'. Only the main-row digits map;
    // F1–F12 give 112–123; any other key gives 0, meaning no code.
    guint upper = gdk_keyval_to_upper(keyval);
    if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return static_cast<uint32_t>('A' + (upper - GDK_KEY_A));
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<uint32_t>('0' + (keyval - GDK_KEY_0));
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 112 + (keyval - GDK_KEY_F1);
    switch (keyval) {
        case GDK_KEY_Escape:
            return rt::Keyboard::ESCAPE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return rt::Keyboard::ENTER;
        case GDK_KEY_Tab:
            return 9;
        case GDK_KEY_space:
            return 32;
        case GDK_KEY_Page_Up:
            return 33;
        case GDK_KEY_Page_Down:
            return 34;
        case GDK_KEY_End:
            return 35;
        case GDK_KEY_Home:
            return 36;
        case GDK_KEY_Left:
            return 37;
        case GDK_KEY_Up:
            return 38;
        case GDK_KEY_Right:
            return 39;
        case GDK_KEY_Down:
            return 40;
        case GDK_KEY_Delete:
            return 46;
        default:
            return 0;
    }
}

bool isBackKey(guint keyval, guint state) {
    // Backspace, a Back key and Alt+Left all count as going back.
    return keyval == GDK_KEY_BackSpace || keyval == GDK_KEY_Back || (keyval == GDK_KEY_Left && (state & GDK_MOD1_MASK));
}

bool frameLogRequested() {
    // The frame log is on when the variable is set, non-empty and not "0".
    const char* v = std::getenv("VOREL_FRAME_LOG");
    return v && *v && std::string(v) != "0";
}
}  // namespace

DesktopWindow::DesktopWindow(rt::Player& player, StateWatch& watch, const std::filesystem::path& bookDir,
                             const rt::DeviceProfile& device)
    : player_(player), watch_(watch), device_(device), frameLog_(frameLogRequested()), openedMs_(nowMs()) {
    std::error_code ec;
    auto dir = std::filesystem::absolute(bookDir, ec);
    // If the absolute path cannot be formed, the path is used as given.
    if (ec) dir = bookDir;

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    std::string title = "Vorel";
    std::string book = dir.lexically_normal().filename().string();
    // A directory given with a trailing separator has an empty file name, so the name is taken
    // from its parent path: books/tale/ gives tale.
    if (book.empty()) book = dir.lexically_normal().parent_path().filename().string();
    if (!book.empty()) title += " \xe2\x80\x94 " + book;
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    overlay_ = gtk_overlay_new();
    area_ = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(overlay_), area_);
    gtk_container_add(GTK_CONTAINER(window_), overlay_);
    // Pointer, scroll and touch events are taken on the drawing area; focus, window-state and key
    // events on the window.
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_TOUCH_MASK);
    gtk_widget_add_events(window_,
                          GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);

    // Every handler gets this object as its data; closeDown(), which the destructor calls,
    // destroys the widgets that carry them.
    g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
    g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(onScaleFactor), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(onButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(onButton), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(area_, "touch-event", G_CALLBACK(onTouch), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(onFocus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocus), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroyed), this);
    g_signal_connect(overlay_, "get-child-position", G_CALLBACK(onChildPosition), this);

    // The device's screen, shrunk to fit the monitor's free area when it is larger.
    double sw = device_.screenWidth > 0 ? device_.screenWidth : player_.stage().stageWidth();
    double sh = device_.screenHeight > 0 ? device_.screenHeight : player_.stage().stageHeight();
    double fitW = sw, fitH = sh;
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
        GdkRectangle work;
        gdk_monitor_get_workarea(monitor, &work);
        fitW = work.width * 0.9;
        fitH = work.height * 0.9;
    }
    // k never exceeds 1. A 2048×1536 screen on a 1920×1080 work area gives fit 1728×972 and k =
    // 0.6328, so the default size is 1296×972. Without a monitor, k is 1.
    double k = std::min({1.0, fitW / sw, fitH / sh});
    gtk_window_set_default_size(GTK_WINDOW(window_), std::max(1, static_cast<int>(std::lround(sw * k))),
                                std::max(1, static_cast<int>(std::lround(sh * k))));

    // Desktop systems have a native window under the stage; phones and tablets have none.
    if (device_.name == u"desktop") {
        // Window actions from the content map onto GTK calls; restore both deiconifies and
        // unmaximizes.
        rt::NativeWindow::Host host;
        host.maximize = [this] { gtk_window_maximize(GTK_WINDOW(window_)); };
        host.minimize = [this] { gtk_window_iconify(GTK_WINDOW(window_)); };
        host.restore = [this] {
            gtk_window_deiconify(GTK_WINDOW(window_));
            gtk_window_unmaximize(GTK_WINDOW(window_));
        };
        host.activate = [this] { gtk_window_present(GTK_WINDOW(window_)); };
        nativeWindow_.setHost(std::move(host));
        player_.stage().setNativeWindow(&nativeWindow_);
    }
    // Display-state changes arrive as stage resizes, and onStageResize() moves the window in or
    // out of full screen.
    player_.stage().addEventListener(rt::Event::RESIZE, this, &DesktopWindow::onStageResize);
    player_.setRenderCallback([this] { renderFrame(); });
    // An exit from the content goes through requestExit(), which also quits the main loop; the
    // destructor puts back a handler that reaches the current player only.
    rt::NativeApplication::nativeApplication().setExitHandler([this](int code) { requestExit(code); });
    // Web views come through takeWebView(), so the spare view prepared in pump() is used first.
    rt::StageWebView::setBackendFactory([this] { return takeWebView(); });
    WebKitViewBackend::probeSandbox();
    // The web views wait for the book to come to rest on a page before they show.
    watch_.setListener([this](const std::string&) { layoutChanged(); });
    // Stage points become device pixels of the window: window coordinates times the scale factor.
    watch_.setToView([this](const rt::Point& p) {
        rt::Point q = stageToWindow(p);
        return rt::Point(q.x * pixelRatio(), q.y * pixelRatio());
    });
    // SIGUSR2 writes a screenshot only when a screenshot directory is set in the environment.
    if (const char* shots = std::getenv("VOREL_SCREENSHOT_DIR"); shots && *shots) {
        screenshotDir_ = shots;
        signalSource_ = g_unix_signal_add(SIGUSR2, &DesktopWindow::onScreenshotSignal, this);
    }
}

DesktopWindow::~DesktopWindow() {
    // closeDown() stops the timers, detaches the views and destroys the widgets before the global
    // hooks are removed.
    closeDown();
    rt::StageWebView::setBackendFactory(nullptr);
    rt::NativeApplication::nativeApplication().setExitHandler([](int code) {
        if (rt::Player* p = rt::Player::current()) p->requestExit(code);
    });
    player_.setRenderCallback(nullptr);
    if (player_.stage().nativeWindow() == &nativeWindow_) player_.stage().setNativeWindow(nullptr);
    watch_.setToView(nullptr);
    watch_.setListener(nullptr);
    // The loop exists only once run() has started.
    if (loop_) g_main_loop_unref(loop_);
}

int DesktopWindow::run() {
    gtk_widget_show_all(window_);
    // The loop is made before the first pump, so an exit during that pump can quit it; exitCode_
    // is then set and the loop is never entered.
    loop_ = g_main_loop_new(nullptr, FALSE);
    pump();
    schedule();
    if (!exitCode_) g_main_loop_run(loop_);
    // A second call is harmless: closeDown() checks timeout_, signalSource_ and window_ before
    // acting.
    closeDown();
    return exitCode_.value_or(0);
}

void DesktopWindow::requestExit(int code) {
    // The first code wins; later calls still pass that code to the player and quit the loop.
    if (!exitCode_) {
        exitCode_ = code;
        watch_.note("exit " + std::to_string(code));
    }
    player_.requestExit(*exitCode_);
    if (loop_) g_main_loop_quit(loop_);
}

void DesktopWindow::showError(const std::string& why) {
    // Only one message is shown, and none once closeDown() has cleared overlay_.
    if (!overlay_ || error_) return;
    error_ = gtk_label_new(nullptr);
    // The reason is escaped, so it cannot be read as markup.
    gchar* markup = g_markup_printf_escaped(
        "<span size=\"xx-large\" weight=\"bold\">This book cannot be opened.</span>\n\n<span size=\"large\">%s</span>",
        why.c_str());
    gtk_label_set_markup(GTK_LABEL(error_), markup);
    g_free(markup);
    gtk_label_set_line_wrap(GTK_LABEL(error_), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(error_), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_justify(GTK_LABEL(error_), GTK_JUSTIFY_CENTER);
    // The reader may want to copy the file's name and the place.
    gtk_label_set_selectable(GTK_LABEL(error_), TRUE);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "label { background-color: #1e2b33; color: #f3efe4; padding: 48px; }", -1,
                                    nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(error_), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context keeps its own reference to the provider, so this one is dropped at once.
    g_object_unref(css);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), error_);
    gtk_widget_show(error_);
    // Whoever waits for this state (a test taking a screenshot) must find the message on the
    // screen, not only the ground under it.
    errorNote_ = "error " + why;
    // Connected after the default handler, so the note comes only once the label has been drawn.
    g_signal_connect_after(error_, "draw", G_CALLBACK(onErrorDrawn), this);
}

gboolean DesktopWindow::onErrorDrawn(GtkWidget* w, cairo_t*, gpointer self) {
    auto* window = static_cast<DesktopWindow*>(self);
    // Disconnected on the first draw, so the note is made once.
    g_signal_handlers_disconnect_by_func(w, reinterpret_cast<gpointer>(&DesktopWindow::onErrorDrawn), self);
    window->watch_.note(window->errorNote_);
    return FALSE;
}

void DesktopWindow::closeDown() {
    // Removing the pending timeout keeps onTimeout() from pumping after the window is gone.
    if (timeout_) {
        g_source_remove(timeout_);
        timeout_ = 0;
    }
    if (signalSource_) {
        g_source_remove(signalSource_);
        signalSource_ = 0;
    }
    // The views may outlive the window (the content keeps its view); they stop drawing here.
    auto views = webViews_;
    // The loop runs over a copy, so the list may change while views are detached.
    for (WebKitViewBackend* v : views) v->detach();
    webViews_.clear();
    if (window_) {
        GtkWidget* w = window_;
        // The members are cleared before destruction, so onDestroyed(), which the destruction
        // triggers, finds window_ null and returns.
        window_ = nullptr;
        area_ = nullptr;
        overlay_ = nullptr;
        error_ = nullptr;
        gtk_widget_destroy(w);
        // Lets the destruction finish (bounded: a web view's teardown may keep posting).
        for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }
}

// --- clock and drawing ---

void DesktopWindow::pump() {
    // nextDueMs_ is when the next tick is due. It starts one interval after the first pump, then
    // advances by whole intervals for each frame run, keeping the cadence free of drift. With an
    // interval of 16.67 ms, a due time of 1000 and one frame run at 1003, the next tick is due at
    // 1016.67, not 1019.67.
    double t0 = nowMs();
    long long before = player_.frameCount();
    bool first = nextDueMs_ == 0;
    player_.pump(t0);
    long long ran = player_.frameCount() - before;
    double interval = player_.frameIntervalMs();
    if (first) {
        nextDueMs_ = t0 + interval;
    } else if (ran > 0) {
        nextDueMs_ += static_cast<double>(ran) * interval;
        // The player skipped ahead after a stall: its next tick is one interval from now.
        if (nextDueMs_ <= t0) nextDueMs_ = t0 + interval;
    } else if (nextDueMs_ + interval <= t0) {
        nextDueMs_ = t0 + interval;
    }
    ranTick_ = ran > 0;
    if (frameLog_ && ranTick_) {
        // The whole work of the frame: the tick and the drawing it asked for.
        std::fprintf(stderr, "frame: %lld work %.2f ms draw %.2f ms%s at %.1f ms\n", player_.frameCount(), nowMs() - t0,
                     drawMs_, drawnWhat_.c_str(), t0 - openedMs_);
    }
    // renderFrame() fills these during the tick; they are cleared so each log line reports one
    // frame.
    drawMs_ = 0;
    drawnWhat_.clear();
    // An exit the player asked for during the tick ends the window too.
    if (player_.exitCode()) requestExit(*player_.exitCode());
    // The web engine takes most of a second to start, all of it on this thread: it starts once
    // the first picture is on the screen, while the intro's first frames stand still, and not
    // when the reader opens the first text page.
    if (exposed_ && !spareMade_ && !error_ && !exitCode_) {
        // The spare view is made at most once, and only after the first draw reached the screen.
        spareMade_ = true;
        spareWebView_ = std::make_shared<WebKitViewBackend>(*this);
        spareWebView_->prepare();
    }
}

std::shared_ptr<WebKitViewBackend> DesktopWindow::takeWebView() {
    // A view taken before the spare exists stops pump() from making one later.
    spareMade_ = true;
    if (spareWebView_) return std::move(spareWebView_);
    return std::make_shared<WebKitViewBackend>(*this);
}

void DesktopWindow::schedule() {
    // No new timeout after an exit or once the window is gone, so the loop can end.
    if (exitCode_ || !window_) return;
    // The wait is rounded up and is at least 1 ms, so an overdue tick still lets other events
    // through: due in 3.2 ms gives 4.
    double wait = std::ceil(nextDueMs_ - nowMs());
    guint ms = wait < 1 ? 1u : static_cast<guint>(wait);
    timeout_ = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &DesktopWindow::onTimeout, this, nullptr);
}

gboolean DesktopWindow::onTimeout(gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    // Returning G_SOURCE_REMOVE ends this source, so the id is cleared and schedule() adds the
    // next one.
    w->timeout_ = 0;
    w->pump();
    w->schedule();
    return G_SOURCE_REMOVE;
}

ViewMapping DesktopWindow::mapping() const {
    ViewMapping m;
    const rt::Stage& stage = player_.stage();
    m.stageWidth = stage.stageWidth();
    m.stageHeight = stage.stageHeight();
    // The screen falls back to the stage's size; the area's size stays at ViewMapping's defaults
    // once the area is gone.
    m.screenWidth = stage.fullScreenWidth() > 0 ? stage.fullScreenWidth() : stage.stageWidth();
    m.screenHeight = stage.fullScreenHeight() > 0 ? stage.fullScreenHeight() : stage.stageHeight();
    if (area_) {
        m.areaWidth = gtk_widget_get_allocated_width(area_);
        m.areaHeight = gtk_widget_get_allocated_height(area_);
    }
    return m;
}

rt::Point DesktopWindow::stageToWindow(const rt::Point& stagePoint) const {
    return areaToWindow(mapping().toArea(stagePoint));
}

int DesktopWindow::pixelRatio() const {
    // At least 1, and 1 after the window is gone.
    return window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
}

rt::Point DesktopWindow::areaToWindow(const rt::Point& a) const {
    int dx = 0, dy = 0;
    // The area's offset in the window, zero when either widget is gone.
    if (area_ && window_) gtk_widget_translate_coordinates(area_, window_, 0, 0, &dx, &dy);
    return rt::Point(a.x + dx, a.y + dy);
}

double DesktopWindow::webZoom() const {
    // A page's CSS pixel is several device pixels on a dense screen (two on the phone and the
    // tablet); the window then shows the device's screen at its own scale.
    double cssRatio = std::max(1.0, std::round(device_.dpi / 150.0));
    double z = cssRatio * mapping().screenScale();
    // A scale of zero or less falls back to 1.
    return z > 0 ? z : 1;
}

bool DesktopWindow::ensurePicture() {
    if (!area_) return false;
    // The picture follows the area's size and scale factor; false once the area is gone.
    return picture_.ensure(gtk_widget_get_allocated_width(area_), gtk_widget_get_allocated_height(area_),
                           gtk_widget_get_scale_factor(area_));
}

void DesktopWindow::renderFrame() {
    if (!ensurePicture()) return;
    double t0 = nowMs();
    WindowPicture::Drawn d = picture_.update(player_.stage(), mapping());
    // A full update repaints the whole widget; a partial one queues only its areas, and an update
    // with no damage queues nothing.
    if (d.all) {
        gtk_widget_queue_draw(area_);
        // Only the update is timed here; copying to the screen happens later in onDraw().
        drawMs_ = nowMs() - t0;
        drawnWhat_ = " all";
        return;
    }
    if (d.none()) return;
    cairo_region_t* all = cairo_region_create_rectangles(d.areas.data(), static_cast<int>(d.areas.size()));
    gtk_widget_queue_draw_region(area_, all);
    drawMs_ = nowMs() - t0;
    // The region's extents are computed only for the frame log.
    if (frameLog_) {
        cairo_rectangle_int_t ext;
        cairo_region_get_extents(all, &ext);
        drawnWhat_ = " part " + std::to_string(d.areas.size()) + " within " + std::to_string(ext.width) + "x" +
                     std::to_string(ext.height);
    }
    cairo_region_destroy(all);
}

gboolean DesktopWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (!w->ensurePicture()) return TRUE;
    // The first draw lets pump() start the spare web view.
    w->exposed_ = true;
    // A picture marked for a full redraw, as after a resize, is rebuilt before it is copied.
    if (w->picture_.needsFull()) w->picture_.update(w->player_.stage(), w->mapping());
    double t0 = nowMs();
    cairo_save(cr);
    cairo_set_source_surface(cr, w->picture_.surface(), 0, 0);
    // SOURCE replaces the area's pixels instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    if (w->frameLog_) std::fprintf(stderr, "expose: %.2f ms\n", nowMs() - t0);
    return TRUE;
}

void DesktopWindow::onSizeAllocate(GtkWidget*, GdkRectangle* alloc, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    // Every allocation marks the picture for a full redraw; the view line is noted only when the
    // size changed.
    w->picture_.invalidate();
    if (alloc->width != w->noticedWidth_ || alloc->height != w->noticedHeight_) {
        w->noticedWidth_ = alloc->width;
        w->noticedHeight_ = alloc->height;
        ViewMapping m = w->mapping();
        rt::Point at = w->areaToWindow(rt::Point(0, 0));
        int k = w->pixelRatio();
        char line[200];
        // Sizes and position are reported in device pixels, scaled by the window's factor.
        std::snprintf(line, sizeof line, "view %d %d at %ld %ld stage %g %g screen %g %g", alloc->width * k,
                      alloc->height * k, std::lround(at.x * k), std::lround(at.y * k), m.stageWidth, m.stageHeight,
                      m.screenWidth, m.screenHeight);
        w->watch_.note(line);
        if (!w->watch_.settling()) w->watch_.report();
    }
    // Web views are laid out again on every allocation.
    w->layoutChanged();
}

void DesktopWindow::onScaleFactor(GObject*, GParamSpec*, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    w->picture_.invalidate();
    if (w->area_) gtk_widget_queue_draw(w->area_);
}

void DesktopWindow::layoutChanged() {
    for (WebKitViewBackend* v : webViews_) v->relayout();
}

void DesktopWindow::addWebView(WebKitViewBackend* view) {
    webViews_.push_back(view);
}

void DesktopWindow::removeWebView(WebKitViewBackend* view) {
    webViews_.erase(std::remove(webViews_.begin(), webViews_.end(), view), webViews_.end());
}

gboolean DesktopWindow::onChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    // The error label fills the area; each web view places itself; other children keep the
    // overlay's own placement.
    if (child == w->error_ && w->area_) {
        // The whole area: left to itself, a wrapping label asks for the height of its narrowest form.
        gtk_widget_get_allocation(w->area_, out);
        return TRUE;
    }
    for (WebKitViewBackend* v : w->webViews_)
        if (v->widget() == child) return v->placement(*out) ? TRUE : FALSE;
    return FALSE;
}

// --- input ---

bool DesktopWindow::inScreen(double x, double y) const {
    // Only points inside the device screen's rectangle in the area take input.
    rt::Rectangle r = mapping().screenRect();
    return r.contains(x, y);
}

gboolean DesktopWindow::onButton(GtkWidget*, GdkEventButton* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    // Other buttons go on to GTK.
    if (e->button != GDK_BUTTON_PRIMARY) return FALSE;
    // Presses made up from a touch come through the touch path, which makes its own mouse events.
    if (gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(e))) return TRUE;
    if (w->exitCode_) return TRUE;
    rt::Point s = w->mapping().toStage(rt::Point(e->x, e->y));
    if (w->frameLog_ && (e->type == GDK_BUTTON_PRESS || e->type == GDK_BUTTON_RELEASE))
        std::fprintf(stderr, "input: %s at %.1f ms\n", e->type == GDK_BUTTON_PRESS ? "press" : "release",
                     nowMs() - w->openedMs_);
    if (e->type == GDK_BUTTON_PRESS) {
        // A press outside the screen leaves pressed_ unset, so its release is dropped too and the
        // player sees only paired presses.
        if (!w->inScreen(e->x, e->y)) return TRUE;
        w->pressed_ = true;
        w->player_.mouseDown(s.x, s.y);
    } else if (e->type == GDK_BUTTON_RELEASE) {
        if (!w->pressed_) return TRUE;
        w->pressed_ = false;
        w->player_.mouseUp(s.x, s.y);
    }
    return TRUE;
}

gboolean DesktopWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(e))) return TRUE;
    if (w->exitCode_) return TRUE;
    // While pressed, moves outside the screen still reach the player, so a drag can leave it.
    if (!w->pressed_ && !w->inScreen(e->x, e->y)) return TRUE;
    rt::Point s = w->mapping().toStage(rt::Point(e->x, e->y));
    w->player_.mouseMove(s.x, s.y);
    return TRUE;
}

gboolean DesktopWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (w->exitCode_ || !w->inScreen(e->x, e->y)) return TRUE;
    // One notch is three lines, negative toward the end of a list, as desktop wheels report.
    int notches = 0;
    switch (e->direction) {
        case GDK_SCROLL_UP:
            notches = 1;
            break;
        case GDK_SCROLL_DOWN:
            notches = -1;
            break;
        case GDK_SCROLL_SMOOTH: {
            // Smooth deltas add up and whole notches are taken toward zero: three deltas of 0.4
            // give −1.2, one notch down, and −0.2 is kept.
            w->scrollAccum_ -= e->delta_y;
            notches = static_cast<int>(w->scrollAccum_);
            w->scrollAccum_ -= notches;
            break;
        }
        default:
            // Other directions, such as sideways, go on to GTK.
            return FALSE;
    }
    if (notches == 0) return TRUE;
    rt::Point s = w->mapping().toStage(rt::Point(e->x, e->y));
    w->player_.mouseWheel(s.x, s.y, notches * 3);
    return TRUE;
}

gboolean DesktopWindow::onTouch(GtkWidget*, GdkEventTouch* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (w->exitCode_) return TRUE;
    auto& ids = w->touches_;
    // The sequence pointer names one finger across its events; ids come from nextTouch_ and are
    // never reused.
    const void* seq = e->sequence;
    rt::Point s = w->mapping().toStage(rt::Point(e->x, e->y));
    switch (e->type) {
        case GDK_TOUCH_BEGIN: {
            // A touch that starts outside the screen gets no id, so its updates and end are
            // dropped.
            if (!w->inScreen(e->x, e->y)) return TRUE;
            int id = w->nextTouch_++;
            ids[seq] = id;
            w->player_.touchBegin(id, s.x, s.y);
            break;
        }
        case GDK_TOUCH_UPDATE: {
            auto it = ids.find(seq);
            if (it != ids.end()) w->player_.touchMove(it->second, s.x, s.y);
            break;
        }
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL: {
            auto it = ids.find(seq);
            if (it == ids.end()) break;
            int id = it->second;
            ids.erase(it);
            w->player_.touchEnd(id, s.x, s.y);
            break;
        }
        default:
            return FALSE;
    }
    return TRUE;
}

void DesktopWindow::sendKey(const rt::String& type, uint32_t keyCode, uint32_t charCode, bool back) {
    // The focused object is the stage; the application object hears every key as well.
    rt::KeyboardEvent onStage(type, true, true, charCode, keyCode);
    // The application is dispatched to even when the stage's default was prevented, since its call
    // comes first in the &&; either one can forbid the default.
    bool allowed = player_.stage().dispatchEvent(onStage);
    rt::KeyboardEvent onApp(type, false, true, charCode, keyCode);
    allowed = rt::NativeApplication::nativeApplication().dispatchEvent(onApp) && allowed;
    // Key-up events stop here: full-screen exit and the back note belong to key-down only.
    if (type != rt::KeyboardEvent::KEY_DOWN) return;
    // Escape leaves full screen unless the content prevented it.
    rt::Stage& stage = player_.stage();
    if (keyCode == rt::Keyboard::ESCAPE && allowed && stage.displayState() != rt::StageDisplayState::NORMAL)
        stage.setDisplayState(rt::StageDisplayState::NORMAL);
    if (back) watch_.note("key back");
}

gboolean DesktopWindow::onKey(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (w->exitCode_) return FALSE;
    // Ctrl+Q and Ctrl+W close the window as its close button does.
    guint mods = e->state & gtk_accelerator_get_default_mod_mask();
    if (mods == GDK_CONTROL_MASK && (e->keyval == GDK_KEY_q || e->keyval == GDK_KEY_w)) {
        if (e->type == GDK_KEY_PRESS && w->window_) gtk_window_close(GTK_WINDOW(w->window_));
        return TRUE;
    }
    bool back = isBackKey(e->keyval, e->state);
    // A back key has the BACK code and no character; Escape always has character 27.
    uint32_t keyCode = back ? rt::Keyboard::BACK : keyCodeOf(e->keyval);
    uint32_t charCode = back ? 0 : gdk_keyval_to_unicode(e->keyval);
    if (e->keyval == GDK_KEY_Escape) charCode = 27;
    // A key with neither code nor character is left to GTK.
    if (keyCode == 0 && charCode == 0) return FALSE;
    const rt::String& type = e->type == GDK_KEY_PRESS ? rt::KeyboardEvent::KEY_DOWN : rt::KeyboardEvent::KEY_UP;
    w->sendKey(type, keyCode, charCode, back);
    // Other keys go on to a web view that has the focus (scrolling a text page).
    return back || e->keyval == GDK_KEY_Escape;
}

// --- window state ---

void DesktopWindow::setActive(bool active) {
    // Events go out only when the state actually changes.
    if (active == active_) return;
    active_ = active;
    rt::Event e(active ? rt::Event::ACTIVATE : rt::Event::DEACTIVATE);
    rt::NativeApplication::nativeApplication().dispatchEvent(e);
    // The native window hears only when it is installed, as for the desktop profile, and its own
    // state differs.
    if (player_.stage().nativeWindow() == &nativeWindow_ && nativeWindow_.active() != active) {
        if (active) {
            nativeWindow_.activated();
        } else {
            nativeWindow_.deactivated();
        }
    }
    watch_.note(active ? "activate" : "deactivate");
}

gboolean DesktopWindow::onFocus(GtkWidget*, GdkEventFocus* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (w->exitCode_) return FALSE;
    w->focused_ = e->in != 0;
    // Both handlers recompute from both flags: active means focused and not minimized.
    w->setActive(w->focused_ && !w->iconified_);
    return FALSE;
}

gboolean DesktopWindow::onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (w->exitCode_) return FALSE;
    w->iconified_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    w->setActive(w->focused_ && !w->iconified_);
    return FALSE;
}

void DesktopWindow::onStageResize(rt::Event&) {
    if (!window_) return;
    const rt::String& state = player_.stage().displayState();
    // Both full-screen states put the window in full screen; any other state takes it out.
    bool want = state == rt::StageDisplayState::FULL_SCREEN || state == rt::StageDisplayState::FULL_SCREEN_INTERACTIVE;
    if (want) {
        gtk_window_fullscreen(GTK_WINDOW(window_));
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(window_));
    }
}

gboolean DesktopWindow::onScreenshotSignal(gpointer self) {
    static_cast<DesktopWindow*>(self)->writeScreenshot();
    // G_SOURCE_CONTINUE keeps the signal source for the next SIGUSR2.
    return G_SOURCE_CONTINUE;
}

void DesktopWindow::writeScreenshot() {
    if (!window_) return;
    // What the display shows in the window, web views included.
    GdkWindow* gw = gtk_widget_get_window(window_);
    if (!gw) return;
    // What was sent to the display has arrived there.
    gdk_display_sync(gtk_widget_get_display(window_));
    int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, 0, 0, w, h);
    // Shots are numbered from 1 in the order asked; the count advances even when the write fails.
    std::string path = screenshotDir_ + "/shot-" + std::to_string(++screenshots_) + ".png";
    GError* err = nullptr;
    if (pb && gdk_pixbuf_save(pb, path.c_str(), "png", &err, nullptr)) {
        watch_.note("screenshot " + path);
    } else {
        std::fprintf(stderr, "vorel: cannot write the screenshot %s: %s\n", path.c_str(),
                     err ? err->message : "the window could not be read");
        watch_.note("screenshot failed");
    }
    if (err) g_error_free(err);
    if (pb) g_object_unref(pb);
}

gboolean DesktopWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<DesktopWindow*>(self);
    w->requestExit(w->closingCode());
    // TRUE keeps GTK from destroying the window now; closeDown() destroys it after the loop
    // returns.
    return TRUE;
}

void DesktopWindow::onDestroyed(GtkWidget*, gpointer self) {
    // Gone from outside (the display destroyed it): closed all the same.
    auto* w = static_cast<DesktopWindow*>(self);
    // A null window_ means closeDown() is doing the destruction and nothing remains to do.
    if (!w->window_) return;
    // Requests still in flight for the vanished window (the web view's) come back as errors;
    // they are of no consequence now, and must not end the program.
    if (GdkDisplay* d = gdk_display_get_default(); d && GDK_IS_X11_DISPLAY(d)) gdk_x11_display_error_trap_push(d);
    const int code = w->closingCode();
    w->window_ = nullptr;
    w->area_ = nullptr;
    w->overlay_ = nullptr;
    w->error_ = nullptr;
    w->requestExit(code);
}

}  // namespace desktop
