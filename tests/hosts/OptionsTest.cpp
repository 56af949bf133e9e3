/*
 * Tests parseOptions by building argv the way main receives it, then checking two things. Refused
 * command lines must fail with an error that contains a given fragment. Accepted ones must set
 * headless, frames, book and trace as expected. Only the fragment is matched, so the wording
 * around it may change freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/Options.h"

namespace {

// The headless cases need README.md to be a file under this directory and assets to be a folder
// there.
const std::string kSource = VOREL_SOURCE_DIR;
const std::string kBook = kSource + "/assets";

// The command line "vorel ARGS..." as parsed: true with `out` filled, or false with `error`.
bool parse(std::vector<std::string> args, Options& out, std::string& error) {
    // parseOptions reads argv like main does, so argv[0] must be the program name and the options
    // start at index 1.
    args.insert(args.begin(), "vorel");
    std::vector<char*> argv;
    // a.data() is a writable pointer into each string of the local args copy, which outlives the
    // parseOptions call below.
    for (auto& a : args) argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(Options, RefusedCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c : {
             // These cases all get the same range message: values past 32 bits, past 64 bits, just
             // above the 100000 limit, negative, with trailing letters, and empty.
             Case{{"--frames", "4294967296"}, "from 0 to 100000"},
             Case{{"--frames", "99999999999999"}, "from 0 to 100000"},
             Case{{"--frames", "99999999999999999999999"}, "from 0 to 100000"},
             Case{{"--frames", "100001"}, "from 0 to 100000"},
             Case{{"--frames", "-1"}, "from 0 to 100000"},
             Case{{"--frames", "12x"}, "from 0 to 100000"},
             Case{{"--frames", ""}, "from 0 to 100000"},
             Case{{"--frames"}, "--frames needs a value"},
             Case{{"--frames", "10", "--snapshots", "out"}, "do not go together"},
             Case{{"--headless", kSource + "/README.md"}, "/README.md' is not a folder"},
             Case{{"--headless", kSource + "/no-such-book"}, "/no-such-book' does not exist"},
             Case{{"--device", "watch"}, "unknown device 'watch'"},
             Case{{"--colour"}, "unknown option '--colour'"},
             Case{{kBook, kBook}, "only one book folder"},
         }) {
        Options o;
        std::string error;
        // The first argument is printed so a failing case can be told apart from the others.
        EXPECT_FALSE(parse(c.args, o, error)) << c.args.front();
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args.front() << ": " << error;
    }
}

TEST(Options, HeadlessOptionsMeanAHeadlessRun) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
        long frames;
    };
    for (const Case& c : {
             // A book folder alone is a windowed run with frames -1, meaning no frame count was
             // given. Each of --headless, --frames, --snapshot and --snapshots turns headless on.
             Case{{kBook}, false, -1},
             Case{{"--headless", kBook}, true, -1},
             Case{{"--frames", "0", kBook}, true, 0},
             Case{{"--frames", "100000", kBook}, true, 100000},
             Case{{"--snapshot", "end.png", kBook}, true, -1},
             Case{{"--snapshots", "out", kBook}, true, -1},
         }) {
        Options o;
        std::string error;
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_EQ(o.headless, c.headless) << c.args.front();
        EXPECT_EQ(o.frames, c.frames) << c.args.front();
        EXPECT_EQ(o.book, kBook);
        EXPECT_FALSE(o.trace);
    }
    Options o;
    std::string error;
    // --trace is checked apart from the table because it must leave headless off.
    ASSERT_TRUE(parse({"--trace", kBook}, o, error)) << error;
    EXPECT_TRUE(o.trace);
    EXPECT_FALSE(o.headless);
}

}  // namespace
