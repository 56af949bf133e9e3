#include "hosts/Options.h"

#include <cstdlib>
#include <cstring>

#ifndef VOREL_DEFAULT_BOOK
#define VOREL_DEFAULT_BOOK "assets"
#endif

const char* usageText() {
    return "Usage: vorel [options] [BOOK_DIR]\n"
           "Opens an illustrated book (default: the bundled book).\n"
           "\n"
           "  --headless          run without a window, on the virtual clock\n"
           "  --frames N          headless: run N frames, then stop\n"
           "  --snapshot FILE     headless: write the stage as PNG at the end\n"
           "  --snapshots DIR     headless: write snapshots of each state into DIR\n"
           "  --device KIND       phone, tablet or desktop (screen size, density and system\n"
           "                      that the device services report); default desktop\n"
           "  --help              show this text\n";
}

bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
    bool haveBook = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!*v || *end || n < 0) {
                error = "--frames takes a whole number of frames";
                return false;
            }
            out.frames = n;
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
    if (!haveBook) out.book = VOREL_DEFAULT_BOOK;
    std::error_code ec;
    if (!out.help && !std::filesystem::is_directory(out.book, ec)) {
        error = "book folder '" + out.book.string() + "' does not exist";
        return false;
    }
    return true;
}
