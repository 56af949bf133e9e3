// The program as a newcomer starts it from a shell, without a window: what it says on stderr
// and the exit status it ends with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Program.h"
#include "TallRowBook.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int code = -1;
    std::string err;
};

// vorel with `args` (a shell fragment), without a display; stdout is dropped. `before` runs in
// the same shell first (a limit for the run).
Ran vorel(const std::string& args, const std::string& before = "") {
    fs::path errFile = fs::temp_directory_path() / ("vorel-cli-" + std::to_string(::getpid()) + ".err");
    fs::path store = fs::temp_directory_path() / ("vorel-cli-store-" + std::to_string(::getpid()));
    Ran r;
    r.code = program::run("cd '" + program::sourceDir().string() + "' && " + before +
                          "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME='" + store.string() + "' '" +
                          program::vorelBinary().string() + "' " + args + " >/dev/null 2>'" + errFile.string() + "'");
    r.err = program::readFile(errFile);
    fs::remove(errFile);
    fs::remove_all(store);
    return r;
}

bool says(const Ran& r, const std::string& part) {
    return r.err.find(part) != std::string::npos;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(program::vorelBinary())) GTEST_SKIP() << "no vorel next to the test binary";
    }
};

TEST_F(CommandLine, DebugLinesOnlyWithTrace) {
    Ran quiet = vorel("--headless --frames 150");
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_TRUE(says(quiet, "ran 150 frames headless")) << quiet.err;
    for (const char* debug : {"Beta version of zoomer is activated", "stageHeight : ", "data loaded"})
        EXPECT_FALSE(says(quiet, debug)) << debug << " in\n" << quiet.err;
    Ran traced = vorel("--headless --frames 150 --trace");
    EXPECT_EQ(traced.code, 0) << traced.err;
    for (const char* debug : {"Beta version of zoomer is activated", "stageHeight : 768", "data loaded"})
        EXPECT_TRUE(says(traced, debug)) << debug << " not in\n" << traced.err;
}

TEST_F(CommandLine, ABrokenBookEndsTheRunWithStatusOneAndSaysWhere) {
    fs::path book = fs::temp_directory_path() / ("vorel-cli-book-" + std::to_string(::getpid()));
    fs::remove_all(book);
    fs::create_directories(book / "Data");
    fs::copy_file(program::sourceDir() / "assets/art.xml", book / "art.xml");
    fs::create_directory_symlink(program::sourceDir() / "assets/media", book / "media");
    std::ofstream(book / "Data/data.xml") << "<book>\n  <page id=\"homePage\">\n</book>\n";
    Ran frames = vorel("--headless '" + book.string() + "'");
    EXPECT_EQ(frames.code, 1) << frames.err;
    EXPECT_TRUE(says(frames, (book / "Data/data.xml").string())) << frames.err;
    EXPECT_TRUE(says(frames, "line 3, column 3")) << frames.err;
    EXPECT_FALSE(says(frames, "ran ")) << frames.err;

    Ran walk = vorel("--snapshots '" + (book / "shots").string() + "' '" + book.string() + "'");
    EXPECT_EQ(walk.code, 1) << walk.err;
    EXPECT_TRUE(says(walk, "line 3, column 3")) << walk.err;
    EXPECT_FALSE(says(walk, "snapshot walk")) << walk.err;

    fs::remove(book / "art.xml");
    Ran noArt = vorel("--headless '" + book.string() + "'");
    EXPECT_EQ(noArt.code, 1) << noArt.err;
    EXPECT_TRUE(says(noArt, (book / "art.xml").string())) << noArt.err;
    fs::remove_all(book);
}

TEST_F(CommandLine, TheSnapshotWalkOpensARowTallerThanTheMenuList) {
    testsupport::TempFolder folder("vorel-cli-tall-row");
    const fs::path book = tall_row::makeBook(folder.path() / "book");
    Ran walk = vorel("--snapshots '" + (folder.path() / "shots").string() + "' '" + book.string() + "'");
    EXPECT_EQ(walk.code, 0) << walk.err;
    EXPECT_FALSE(says(walk, "shows no row to open")) << walk.err;
    EXPECT_TRUE(fs::exists(folder.path() / "shots/4-text-preface.png")) << walk.err;
}

// A content file within its size limit that the memory left to the program cannot hold: its
// read fails for want of memory, and the run ends as for any broken book, not with an abort.
TEST_F(CommandLine, AContentFileTheMemoryCannotHoldEndsTheRunWithTheBooksError) {
    // 700 MB of address space: the bundled book runs in it (the web engine alone reserves
    // about 450 MB when it is loaded), a 60 MB content file read as text (its bytes, then
    // twice as many as UTF-16) does not fit.
    const std::string limit = "ulimit -v 716800 && ";
    if (vorel("--headless --frames 1", limit).code != 0)
        GTEST_SKIP() << "the program does not start in 700 MB here (a sanitizer build?)";
    testsupport::TempFolder folder("vorel-cli-huge-content");
    const fs::path book = folder.path() / "book";
    fs::create_directories(book / "Data");
    fs::copy_file(program::sourceDir() / "assets/art.xml", book / "art.xml");
    {
        std::ofstream out(book / "Data/data.xml");
        out << "<book><page id=\"homePage\"><type>textPage</type><title>t</title><content>";
        const std::string line(1023, 'x');
        for (int i = 0; i < 60 * 1024; ++i) out << line << '\n';
        out << "</content></page></book>\n";
    }
    Ran run = vorel("--headless '" + book.string() + "'", limit);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_TRUE(says(run, "cannot load \"" + (book / "Data/data.xml").string() + "\": not enough memory")) << run.err;
    EXPECT_FALSE(says(run, "ran ")) << run.err;
}

}  // namespace
