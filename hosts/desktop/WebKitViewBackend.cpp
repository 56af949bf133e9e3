#include "hosts/desktop/WebKitViewBackend.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "hosts/StateWatch.h"
#include "hosts/desktop/DesktopWindow.h"
#include "platform/core/BookFile.h"
#include "platform/core/String.h"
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

// A file of the book, served to the web view from the descriptor that was checked (never by
// opening its name again) and only up to the size it had then: a file that grows afterwards is cut
// there, whatever is appended. The stream owns the file, so no second descriptor of it exists.
// The engine reads the stream on a thread of its own, one read at a time.
struct BookFileStream {
    GInputStream parent;
    rt::BookFile* file;
    uint64_t offset;
};

struct BookFileStreamClass {
    GInputStreamClass parent;
};

G_DEFINE_TYPE(BookFileStream, book_file_stream, G_TYPE_INPUT_STREAM)

gssize bookFileStreamRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<BookFileStream*>(stream);
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    if (!self->file) return 0;
    const uint64_t left = self->file->size() - std::min(self->offset, self->file->size());
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, count));
    if (n == 0) return 0;
    const long got = self->file->readAt(self->offset, buffer, n);
    if (got < 0) {
        const int err = errno;
        g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(err), g_strerror(err));
        return -1;
    }
    self->offset += static_cast<uint64_t>(got);
    return got;
}

gboolean bookFileStreamClose(GInputStream* stream, GCancellable*, GError**) {
    auto* self = reinterpret_cast<BookFileStream*>(stream);
    delete self->file;
    self->file = nullptr;
    return TRUE;
}

void bookFileStreamFinalize(GObject* object) {
    auto* self = reinterpret_cast<BookFileStream*>(object);
    delete self->file;
    self->file = nullptr;
    G_OBJECT_CLASS(book_file_stream_parent_class)->finalize(object);
}

void book_file_stream_class_init(BookFileStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = bookFileStreamFinalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = bookFileStreamRead;
    G_INPUT_STREAM_CLASS(klass)->close_fn = bookFileStreamClose;
}

void book_file_stream_init(BookFileStream* self) {
    self->file = nullptr;
    self->offset = 0;
}

GInputStream* bookFileStream(rt::BookFile file) {
    auto* stream = static_cast<BookFileStream*>(g_object_new(book_file_stream_get_type(), nullptr));
    stream->file = new rt::BookFile(std::move(file));
    return G_INPUT_STREAM(stream);
}

// A file of the book, asked for by a document in the web view. Every line about it quotes the name
// with its control characters escaped: a name comes from the book, and so does an address.
void serveBookFile(WebKitURISchemeRequest* request, gpointer) {
    // The address's path starts at the book folder.
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Decoded once: `%2541` names a file called `%41`, never `A`.
    gchar* decoded = g_uri_unescape_string(path, nullptr);
    if (!decoded) {
        // An escaped NUL, or an escape that is not one, names no file.
        std::string written = path ? path : "";
        written.erase(0, written.find_first_not_of('/'));
        rt::warn("text page: " + rt::printable(written) + ": refused: not a file name");
        refuse(request, G_IO_ERROR_INVALID_ARGUMENT, "not a file name");
        return;
    }
    std::string name = decoded;
    g_free(decoded);
    name.erase(0, name.find_first_not_of('/'));
    rt::BookFile file = rt::BookFile::open(name, rt::BookFile::Kind::Page);
    const std::string named = rt::printable(name);
    if (!file) {
        // Said on stderr as every other load of the book's files that fails.
        const GIOErrorEnum code = file.failure() == rt::BookFile::Failure::Refused   ? G_IO_ERROR_PERMISSION_DENIED
                                  : file.failure() == rt::BookFile::Failure::Missing ? G_IO_ERROR_NOT_FOUND
                                                                                     : G_IO_ERROR_FAILED;
        rt::warn("text page: " + named + ": " + file.reason());
        refuse(request, code, file.reason().c_str());
        return;
    }
    const auto size = static_cast<gint64>(file.size());
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
    gchar* mime = g_content_type_get_mime_type(type);
    GInputStream* in = bookFileStream(std::move(file));
    webkit_uri_scheme_request_finish(request, in, size, mime);
    g_free(mime);
    g_free(type);
    g_object_unref(in);
}

// Whether the engine's sandbox can start here. WebKit starts its web process through bubblewrap,
// and when bubblewrap fails (a container that allows no new namespaces, masks /proc or refuses a
// seccomp filter) the engine ends the whole program. So bubblewrap is asked once beforehand, off
// the main thread while the intro plays, for what the engine's launch asks: the same namespaces, a
// fresh /proc and /dev, a private /tmp and a seccomp filter, around a trivial command. The engine
// runs bubblewrap from the path it was built with, not from PATH, and the question goes to that
// same file. The answer is "" when it can start, else why not.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
// How long the check may take, and how long the first text page waits for it: a bubblewrap that
// has not answered by then is taken as one that cannot start, and is ended.
constexpr auto kProbeLimit = std::chrono::seconds(2);
constexpr const char* kProbeLimitText = "2 s";
// Where the child finds the seccomp filter.
constexpr int kFilterFd = 3;

// A descriptor above the standard ones and kFilterFd, so that setting up the child's cannot
// overwrite it (the program may have been started with some of them closed).
int highFd(int fd) {
    if (fd < 0 || fd > kFilterFd) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFilterFd + 1);
    ::close(fd);
    return moved;
}

// The filter the child's sandbox installs: it allows every call, since the question is only
// whether a filter can be installed at all.
int seccompFilter() {
    const sock_filter allowAll[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
    const int fd = highFd(static_cast<int>(::syscall(SYS_memfd_create, "vorel-seccomp", MFD_CLOEXEC)));
    if (fd < 0) return -1;
    if (::write(fd, allowAll, sizeof allowAll) != static_cast<ssize_t>(sizeof allowAll) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How a finished child ended, as a reason ("" for success). `said` is what it wrote on stderr.
std::string endedHow(int status, const std::string& said) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    const std::string firstLine = said.substr(0, said.find('\n'));
    if (!firstLine.empty()) return "cannot start here (" + rt::printable(firstLine) + ")";
    if (WIFSIGNALED(status)) return "cannot start here (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return "cannot start here (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Runs the check on the calling thread. The child is always reaped and its pipe closed: past the
// limit it is killed with everything it started (it leads a process group of its own), and its
// stderr is read only while it runs (a process it left behind may hold the pipe open).
std::string probeBubblewrap() {
    const auto deadline = std::chrono::steady_clock::now() + kProbeLimit;
    const int filter = seccompFilter();
    if (filter < 0) return std::string("cannot start here (no seccomp filter: ") + g_strerror(errno) + ")";
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(filter);
        return std::string("cannot start here (") + g_strerror(e) + ")";
    }
    err[0] = highFd(err[0]);
    err[1] = highFd(err[1]);
    const std::string filterArg = std::to_string(kFilterFd);
    const char* argv[] = {kBubblewrap,
                          "--die-with-parent",
                          "--unshare-pid",
                          "--unshare-uts",
                          "--unshare-ipc",
                          "--unshare-net",
                          "--ro-bind",
                          "/",
                          "/",
                          "--dev",
                          "/dev",
                          "--proc",
                          "/proc",
                          "--tmpfs",
                          "/tmp",
                          "--seccomp",
                          filterArg.c_str(),
                          "--",
                          "true",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_adddup2(&actions, filter, kFilterFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else the program holds goes to the child, whatever its flags.
    posix_spawn_file_actions_addclosefrom_np(&actions, kFilterFd + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, kBubblewrap, &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    ::close(filter);
    if (spawned != 0) {
        ::close(err[0]);
        return std::string("cannot start here (") + kBubblewrap + ": " + g_strerror(spawned) + ")";
    }

    // Its end is awaited through a descriptor of the process where the kernel has them; elsewhere
    // it is looked for between short waits.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    std::string said;
    bool saidAll = false, ended = false;
    int status = 0;
    auto readSome = [&] {
        char buf[512];
        const ssize_t got = ::read(err[0], buf, sizeof buf);
        if (got > 0 && said.size() < 4096) said.append(buf, static_cast<size_t>(got));
        if (got == 0 || (got < 0 && errno != EINTR)) saidAll = true;
    };
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fds[2];
        nfds_t n = 0;
        if (!saidAll) fds[n++] = {err[0], POLLIN, 0};
        if (pidfd >= 0) fds[n++] = {pidfd, POLLIN, 0};
        const int wait = pidfd >= 0 ? static_cast<int>(left.count()) : std::min(10, static_cast<int>(left.count()));
        if (::poll(fds, n, wait) > 0 && !saidAll && fds[0].revents) readSome();
    }
    if (ended) {
        // What it wrote before it ended is in the pipe already.
        pollfd in{err[0], POLLIN, 0};
        while (!saidAll && said.size() < 4096 && ::poll(&in, 1, 0) > 0) readSome();
    } else {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    ::close(err[0]);
    if (!ended) return std::string("gave no answer within ") + kProbeLimitText;
    return endedHow(status, said);
}

// The check, started once, on a thread of its own.
std::shared_future<std::string>& sandboxProbe() {
    static std::shared_future<std::string> probe = [] {
        std::promise<std::string> answer;
        std::shared_future<std::string> future = answer.get_future().share();
        std::thread([answer = std::move(answer)]() mutable { answer.set_value(probeBubblewrap()); }).detach();
        return future;
    }();
    return probe;
}

// One context for every text page: nothing it keeps (cookies, storage, caches) goes to disk, so
// nothing of one run's pages is there in the next. Its web process runs in the engine's sandbox,
// so that a fault in the engine that a book's document reaches stays contained as well.
WebKitWebContext* bookContext() {
    static WebKitWebContext* context = [] {
        WebKitWebContext* c = webkit_web_context_new_ephemeral();
        // The answer is waited for no longer than the check may take: a check that hangs costs the
        // text pages their sandbox, never the window.
        std::shared_future<std::string>& probe = sandboxProbe();
        std::string why = probe.wait_for(kProbeLimit) == std::future_status::ready
                              ? probe.get()
                              : std::string("gave no answer within ") + kProbeLimitText;
        if (why.empty()) {
            webkit_web_context_set_sandbox_enabled(c, TRUE);
        } else {
            rt::warn("text pages run without the web engine's sandbox: bubblewrap " + why);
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
    rt::warn("text page: refused to open " + (uri ? rt::printable(uri) : std::string("(nothing)")) +
             ": not a file of the book");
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
