#pragma once
#include <filesystem>
#include <string>

struct Options {
    std::filesystem::path book;
    bool headless = false;
    bool help = false;
    long frames = -1;  // -1: the headless default
    std::string snapshot;
    std::string snapshotDir;
    std::string device = "desktop";
};

bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();
