// The command-line shaper, run as a program over the golden lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "CodePointTable.h"

namespace {

// The tool is built next to the test program.
std::string toolPath() {
    // The running test program's own path is read from /proc/self/exe, and the tool is looked for
    // in the same folder.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorel_shape").string();
}

// Runs the command through the shell and returns everything it writes to standard output. Its exit
// status is ignored, and a failed popen gives an empty string.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose waits for the tool to exit, so the output is complete once the loop has seen end of
    // file.
    pclose(p);
    return out;
}

// Ends every line with a newline, including the last one, because the tool ends each output line
// that way.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST(ShapeTool, ShapesEveryLineOfStandardInput) {
    const std::string tool = toolPath();
    // A missing tool skips the test instead of failing it.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vorel_shape is not built next to the tests";
    const std::string in = shaper_test::dataPath("sentences.txt");
    // The input path is single-quoted so that spaces in it reach the shell as one word.
    EXPECT_EQ(run(tool + " < '" + in + "'"), joinLines(shaper_test::readLines("sentences.expected")));
    EXPECT_EQ(run(tool + " --digits < '" + in + "'"), joinLines(shaper_test::readLines("sentences-digits.expected")));
}

TEST(ShapeTool, ReadsCrLfAndWritesCodePoints) {
    const std::string tool = toolPath();
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vorel_shape is not built next to the tests";
    // salam, CR LF, then an emoji after a Latin letter and a space.
    const std::string input =
        (std::filesystem::temp_directory_path() / ("vorel-shape-input-" + std::to_string(getpid()) + ".txt")).string();
    {
        // Binary mode writes the CR LF bytes unchanged, so the tool itself must treat CR LF as one
        // line end.
        std::ofstream f(input, std::ios::binary);
        f << "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\r\nA \xf0\x9f\x98\x80\n";
    }
    // Each input line gives one output line of hex code points, and the emoji comes out as one
    // five-digit code point rather than two UTF-16 units.
    EXPECT_EQ(run(tool + " --codepoints < '" + input + "'"), "FEE1 FEFC FEB3\n1F600 0041 0020\n");
    std::filesystem::remove(input);
    // An unknown flag must make the tool exit non-zero; its error message is thrown away.
    EXPECT_NE(system((tool + " --no-such-flag 2>/dev/null").c_str()), 0);
}
