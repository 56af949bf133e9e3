#pragma once
// The program itself, as a reader starts it, for the end-to-end tests that run it: where it and
// the sources are, and what a run leaves.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace program {

namespace fs = std::filesystem;

inline fs::path sourceDir() {
    if (const char* d = std::getenv("VOREL_SOURCE_DIR")) return d;
#ifdef VOREL_SOURCE_DIR
    return VOREL_SOURCE_DIR;
#else
    return fs::current_path();
#endif
}

// The program built next to this test binary.
inline fs::path vorelBinary() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path() / "vorel";
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; its exit status (-1 when it did not exit).
inline int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace program
