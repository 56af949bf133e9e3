// vorel [options] [BOOK_DIR]: opens a book. This file reads the command line and picks the host:
// the window when there is a display and --headless was not given, the headless runner otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosts/Hosts.h"
#include "hosts/MemoryPolicy.h"
#include "platform/core/Trace.h"

namespace {
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Where a run without a display leaves its pictures when none was asked for.
const char* kDefaultSnapshotDir = "vorel-snapshots";
}  // namespace

int main(int argc, char** argv) {
    hosts::useMemoryPolicy();
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vorel: %s\nTry 'vorel --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    // The application's debug lines are for its developers, as in a release build.
    rt::setTraceEcho(options.trace);
    if (options.headless) return runHeadless(options);

    const char* why = nullptr;
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    } else {
#ifdef VOREL_HAVE_DESKTOP
        int code = runDesktop(options);
        if (code != kNoDisplay) return code;
        why = "the display could not be opened";
#else
        why = "this build has no window (GTK 3 and WebKitGTK were not found)";
#endif
    }
    if (options.snapshotDir.empty()) options.snapshotDir = kDefaultSnapshotDir;
    std::fprintf(stderr, "vorel: %s; running headless, snapshots go to %s\n", why,
                 std::filesystem::absolute(options.snapshotDir).string().c_str());
    return runHeadless(options);
}
