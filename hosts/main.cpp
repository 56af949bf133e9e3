// vorel [options] [BOOK_DIR]: opens a book. This file reads the command line and hands over
// to the headless runner (the window host joins in builds that have it).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "hosts/Options.h"

int runHeadless(const Options& options);

int main(int argc, char** argv) {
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
    return runHeadless(options);
}
