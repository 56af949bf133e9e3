/*
 * Turns the command line into Options and supplies the help text. parseOptions walks argv once,
 * taking a value for each option that needs one and rejecting unknown options or a second book
 * folder. After the loop it checks the combination of options, lets --frames, --snapshot and
 * --snapshots imply a headless run, fills in the default book, and checks that the book is an
 * existing folder. Whenever it returns false, error holds a one-line reason for the user.
 */
#include "hosts/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef VOREL_DEFAULT_BOOK
// The folder opened when no BOOK_DIR argument is given; a build can define another before this
// point.
#define VOREL_DEFAULT_BOOK "assets"
#endif

const char* usageText() {
    return "Usage: vorel [options] [BOOK_DIR]\n"
           "Opens an illustrated book (default: the bundled book) in a window, or without one.\n"
           "\n"
           "  --headless          run without a window, on the virtual clock, for 240 frames\n"
           "  --frames N          run headless for N frames (0 to 100000), then stop\n"
           "  --snapshot FILE     run headless and write the stage as PNG at the end\n"
           "  --snapshots DIR     run headless through the book as a reader would (intro, home\n"
           "                      screen, a menu page, a text page) and write a PNG of each into DIR\n"
           "  --device KIND       phone, tablet or desktop (screen size, density and system\n"
           "                      that the device services report); default desktop\n"
           "  --trace             write the application's debug lines to stderr\n"
           "  --help              show this text\n"
           "\n"
           "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the book runs headless and\n"
           "the snapshots go into vorel-snapshots. A book whose art.xml or Data/data.xml cannot be\n"
           "read is explained in the window; a headless run says why on stderr and exits with 1.\n"
           "\n"
           "For programs that drive the window, on stderr:\n"
           "  VOREL_STATE_LOG=1       each state as it is reached (\"state: home\", \"state: page ID\n"
           "                          TYPE\", ...) and what can be pressed there (\"target: ...\")\n"
           "  VOREL_FRAME_LOG=1       window: each frame's work and drawing times and when it came,\n"
           "                          and each pointer press and release\n"
           "  VOREL_SCREENSHOT_DIR=D  window: on SIGUSR2, what the window shows goes to D/shot-N.png\n";
}

bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
    bool haveBook = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and advances i, so the loop does not read
        // that value again as an option or a book. At the end of argv it sets error and returns
        // null, and each caller then returns false.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--trace") {
            out.trace = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            char* end = nullptr;
            // strtoll only sets errno on overflow, so errno is cleared first to keep an earlier
            // value from reading as ERANGE.
            errno = 0;
            long long n = std::strtoll(v, &end, 10);
            // Rejects empty text, trailing characters, overflow, and anything outside 0 to
            // kMaxFrames: "12x" leaves end on 'x' and fails, "-1" fails n < 0, and "0" is
            // accepted.
            if (!*v || *end || errno == ERANGE || n < 0 || n > kMaxFrames) {
                error = "--frames takes a whole number of frames from 0 to " + std::to_string(kMaxFrames);
                return false;
            }
            out.frames = static_cast<long>(n);
        } else if (a == "--snapshot") {
            const char* v = value("--snapshot");
            if (!v) return false;
            out.snapshot = v;
        } else if (a == "--snapshots") {
            const char* v = value("--snapshots");
            if (!v) return false;
            out.snapshotDir = v;
        } else if (a == "--device") {
            const char* v = value("--device");
            if (!v) return false;
            out.device = v;
            if (out.device != "phone" && out.device != "tablet" && out.device != "desktop") {
                error = "unknown device '" + out.device + "' (phone, tablet or desktop)";
                return false;
            }
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else if (haveBook) {
            error = "only one book folder can be opened";
            return false;
        } else {
            out.book = a;
            haveBook = true;
        }
    }
    // Returns before the checks that follow, so --help shows the usage even when the book folder
    // is missing or other options conflict.
    if (out.help) return true;
    // frames stays -1 unless --frames was given, so >= 0 means the option was used, even with a
    // value of 0.
    if (out.frames >= 0 && !out.snapshotDir.empty()) {
        error = "--frames and --snapshots do not go together: the walk through the book takes the frames it needs";
        return false;
    }
    // These describe a run without a window; a window would leave them unused.
    if (out.frames >= 0 || !out.snapshot.empty() || !out.snapshotDir.empty()) out.headless = true;
    if (!haveBook) out.book = VOREL_DEFAULT_BOOK;
    // Passing ec keeps these calls from throwing; a filesystem error makes them return false, and
    // it is reported as a missing folder or as not a folder.
    std::error_code ec;
    if (!std::filesystem::exists(out.book, ec)) {
        error = "book folder '" + out.book.string() + "' does not exist";
        return false;
    }
    if (!std::filesystem::is_directory(out.book, ec)) {
        error = "'" + out.book.string() + "' is not a folder (a book is a folder with art.xml and Data/data.xml)";
        return false;
    }
    return true;
}
