#pragma once
// What the benches share for work that must start from nothing: the app keeps process-wide state
// (the content, the sound player, the page area and the background are reached through statics),
// so a bench that needs a fresh process or a second book runs a child: the bench program starts
// itself again with a mode argument, and the child prints "key=value" lines on stdout.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TempFolder.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

inline double nowMsMonotonic() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/self/status in kB (VmHWM: the peak resident memory), -1 when missing.
inline long readStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// Ends a child: its lines out, its temporary folder gone, at once (the app's threads and statics
// need no orderly end, and no destructor runs).
[[noreturn]] inline void finishChild(int code, const fs::path& tempFolder) {
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(tempFolder, ec);
    _exit(code);
}

// Runs this program again with `args`; its "key=value" lines, and the parent's clock at the
// spawn as "spawned_at".
inline std::map<std::string, std::string> runChild(const std::vector<std::string>& args, int& status) {
    std::map<std::string, std::string> out;
    int fds[2];
    if (pipe(fds) != 0) {
        status = -1;
        return out;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words = args;
    std::vector<char*> argv{self.data()};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const double spawnedAt = nowMsMonotonic();
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        waitpid(pid, &status, 0);
    } else {
        status = -1;
    }
    close(fds[0]);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    out["spawned_at"] = std::to_string(spawnedAt);
    return out;
}

inline double num(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? -1 : std::atof(it->second.c_str());
}

// Whether the child failed; the benchmark then stops with the child's reason.
inline bool childFailed(benchmark::State& state, int status, const std::map<std::string, std::string>& r) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
    auto it = r.find("error");
    std::string why = it != r.end() ? it->second : "the child process failed (status " + std::to_string(status) + ")";
    state.SkipWithError(why.c_str());
    return true;
}

}  // namespace bench
