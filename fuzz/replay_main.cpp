// Runs saved inputs through a fuzz target without libFuzzer, so every target also builds
// with any compiler and CI can replay the corpora and the inputs that once crashed.
// Arguments are files or folders (every regular file below a folder, in name order), and
// -timeout=N as libFuzzer takes it. A crash ends the program as it would under the fuzzer;
// so does an input that runs longer than the time limit (10 s unless given), since a reader
// that takes that long on a small input is as much a fault as one that crashes. An input
// that returns normally in time counts as replayed.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

// libFuzzer's exit code for an input that ran out of time.
constexpr int kTimeoutExitCode = 70;

// What the alarm reports, written before the input starts: the handler may only write it.
char timeoutMessage[4096];
size_t timeoutMessageLength = 0;

void onTimeout(int) {
    ssize_t ignored = write(STDERR_FILENO, timeoutMessage, timeoutMessageLength);
    (void)ignored;
    _exit(kTimeoutExitCode);
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    unsigned timeoutSeconds = 10;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-timeout=", 9) == 0) {
            char* end = nullptr;
            const unsigned long t = std::strtoul(argv[i] + 9, &end, 10);
            if (*end != '\0' || end == argv[i] + 9) {
                std::fprintf(stderr, "bad time limit: %s\n", argv[i]);
                return 2;
            }
            timeoutSeconds = static_cast<unsigned>(t);  // 0: no limit
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: %s [-timeout=SECONDS] FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    std::signal(SIGALRM, onTimeout);
    std::vector<fs::path> inputs;
    for (const char* path : paths) {
        const fs::path arg = path;
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> found;
            for (fs::recursive_directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file()) found.push_back(it->path());
            if (ec) {
                std::fprintf(stderr, "cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
                return 2;
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", arg.c_str());
            return 2;
        }
    }
    size_t replayed = 0;
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return 2;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, so that a read past its end is seen by the
        // address sanitizer as it would be under the fuzzer.
        std::vector<uint8_t> exact(bytes);
        std::fprintf(stderr, "running %s (%zu bytes)\n", p.c_str(), exact.size());
        const int written = std::snprintf(timeoutMessage, sizeof timeoutMessage, "timeout: %s ran longer than %u s\n",
                                          p.c_str(), timeoutSeconds);
        timeoutMessageLength = std::min(sizeof timeoutMessage - 1, static_cast<size_t>(std::max(written, 0)));
        static const uint8_t none = 0;  // the fuzzer never passes a null pointer either
        alarm(timeoutSeconds);
        LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
        alarm(0);
        ++replayed;
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    std::printf("replayed %zu inputs\n", replayed);
    return 0;
}
