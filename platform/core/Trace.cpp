/*
 * Routes debug trace lines and runtime diagnostics either to stderr or into the innermost
 * TraceCapture, and passes diagnostics about a file to every FileWatch on that file. Captures and
 * watches each form a chain linked through previous_, pushed in their constructors, and one mutex
 * guards both chains and their recorded lines. A new capture hides the older ones until it ends,
 * and its destructor restores the capture that was current when it was made, so captures are meant
 * to end in reverse order of creation.
 */
#include "platform/core/Trace.h"

#include <cstdio>
#include <mutex>

namespace rt {

namespace {
TraceCapture* g_capture = nullptr;
FileWatch* g_watches = nullptr;
bool g_echo = true;
std::mutex g_mutex;
}  // namespace

void setTraceEcho(bool on) {
    g_echo = on;
}

void trace(const String& line) {
    trace(std::string_view(toUtf8(line)));
}

void trace(std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_capture) {
        // A capture records the line whether or not it echoes; only an echoing capture lets the
        // line go on to stderr, and even then setTraceEcho(false) keeps it off.
        g_capture->traces_.emplace_back(line);
        if (!g_capture->echo_) return;
    }
    if (!g_echo) return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void warn(std::string_view line) {
    // Unlike trace, a diagnostic ignores g_echo: setTraceEcho never silences warnings.
    std::lock_guard lock(g_mutex);
    if (g_capture) {
        g_capture->warnings_.emplace_back(line);
        if (!g_capture->echo_) return;
    }
    std::fputs("vorel: ", stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void warn(std::string_view line, const std::string& file) {
    {
        std::lock_guard lock(g_mutex);
        // A watch keeps only the first matching line; later diagnostics about the same file leave
        // first_ as it is.
        for (FileWatch* w = g_watches; w; w = w->previous_)
            if (w->file_ == file && !w->first_) w->first_ = std::string(line);
    }
    // Called after the lock is released, because warn takes the same non-recursive mutex.
    warn(line);
}

FileWatch::FileWatch(std::string file) : file_(std::move(file)) {
    std::lock_guard lock(g_mutex);
    previous_ = g_watches;
    g_watches = this;
}

FileWatch::~FileWatch() {
    std::lock_guard lock(g_mutex);
    // Walks the chain through pointers to the links, so a watch can be unlinked wherever it sits
    // and watches may end in any order.
    for (FileWatch** at = &g_watches; *at; at = &(*at)->previous_) {
        if (*at == this) {
            *at = previous_;
            break;
        }
    }
}

std::optional<std::string> FileWatch::first() const {
    std::lock_guard lock(g_mutex);
    return first_;
}

TraceCapture::TraceCapture(bool echo) : echo_(echo) {
    std::lock_guard lock(g_mutex);
    previous_ = g_capture;
    g_capture = this;
}

TraceCapture::~TraceCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = previous_;
}

bool TraceCapture::hasTrace(std::string_view line) const {
    std::lock_guard lock(g_mutex);
    for (auto& t : traces_)
        if (t == line) return true;
    return false;
}

bool TraceCapture::hasWarningContaining(std::string_view part) const {
    std::lock_guard lock(g_mutex);
    for (auto& w : warnings_)
        if (w.find(part) != std::string::npos) return true;
    return false;
}

void TraceCapture::clear() {
    std::lock_guard lock(g_mutex);
    traces_.clear();
    warnings_.clear();
}

}  // namespace rt
