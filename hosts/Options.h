#pragma once
#include <filesystem>
#include <string>

struct Options {
    std::filesystem::path book;
    // Without a window; implied by --frames, --snapshot and --snapshots.
    bool headless = false;
    bool help = false;
    // The application's debug lines on stderr.
    bool trace = false;
    long frames = -1;  // -1: the headless default
    std::string snapshot;
    std::string snapshotDir;
    std::string device = "desktop";
};

// The most frames a headless run may be asked for: more than an hour of a book at 24 frames a
// second.
constexpr long kMaxFrames = 100000;

bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();
