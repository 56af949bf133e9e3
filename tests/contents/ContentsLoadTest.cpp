// The content file read from a book folder through the loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "contents/Contents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/net/URLLoader.h"

using contents::Contents;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(VOREL_SOURCE_DIR) / "tests/fixtures/content";

// Lets the loader finish reading the file and delivers what it posted.
void landLoads() {
    ASSERT_TRUE(rt::Runtime::waitForWork(30000));
    rt::Runtime::queue().drain();
}

int g_loadedCalls = 0;
void onDatasLoaded() {
    ++g_loadedCalls;
}

// Each test counts its own callbacks.
struct ContentsLoad : ::testing::Test {
    ContentsLoad() { g_loadedCalls = 0; }
};

TEST_F(ContentsLoad, BuildsThePagesAndCallsBackOnceLoaded) {
    rt::Runtime::setBookDir(kFixtures / "good");
    Contents::setUp(&onDatasLoaded);
    EXPECT_EQ(g_loadedCalls, 0) << "loading never completes inside setUp";
    EXPECT_FALSE(Contents::pageList());
    landLoads();
    ASSERT_EQ(g_loadedCalls, 1);
    ASSERT_TRUE(Contents::pageList());
    ASSERT_EQ(Contents::pageList()->size(), 3u);
    EXPECT_EQ(Contents::getPage(Contents::homeID)->musicURL, u"Media/music.mp3");
    auto menu = Contents::getPage(u"menu1");
    EXPECT_EQ(menu->type, u"menu");
    EXPECT_EQ(menu->title, u"فهرست");
    ASSERT_EQ(menu->links1->size(), 2u);
    EXPECT_EQ(menu->links1->at(1)->name.value_or(u""), u"درس دو");
    EXPECT_EQ(menu->links1->at(1)->level, -1);
    EXPECT_EQ(Contents::getPage(u"text1")->content, u"[[b]]سلام[[/b]]\n      دنیا");
}

TEST_F(ContentsLoad, ByteOrderMarkIsNotPartOfTheDocument) {
    rt::Runtime::setBookDir(kFixtures / "bom");
    Contents::setUp(&onDatasLoaded);
    landLoads();
    ASSERT_GT(g_loadedCalls, 0);
    EXPECT_EQ(Contents::getPage(u"p")->title, u"سلام");
}

TEST_F(ContentsLoad, RootWithoutPagesStillCallsBack) {
    rt::Runtime::setBookDir(kFixtures / "no-pages");
    Contents::setUp(&onDatasLoaded);
    landLoads();
    ASSERT_GT(g_loadedCalls, 0);
    ASSERT_TRUE(Contents::pageList());
    EXPECT_TRUE(Contents::pageList()->empty());
}

// A failure leaves the page list null and never calls back; the loader's or the parser's
// diagnostic line names the file.
void expectStalled(rt::TraceCapture& cap, const std::string& warningPart) {
    landLoads();
    // Give any wrongly queued completion its chance to run.
    for (int i = 0; i < 3; ++i) rt::Runtime::queue().drain();
    EXPECT_EQ(g_loadedCalls, 0);
    EXPECT_FALSE(Contents::pageList());
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find(warningPart), std::string::npos) << cap.warnings()[0];
    EXPECT_NE(cap.warnings()[0].find("Data/data.xml"), std::string::npos) << cap.warnings()[0];
}

TEST_F(ContentsLoad, MissingFileNeverCallsBack) {
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(kFixtures / "no-such-book");
    Contents::setUp(&onDatasLoaded);
    expectStalled(cap, "No such file or directory");
}

TEST_F(ContentsLoad, UnreadableFileNeverCallsBack) {
    auto dir = std::filesystem::temp_directory_path() / ("vorel-contents-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Data/data.xml");
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(dir);
    Contents::setUp(&onDatasLoaded);
    expectStalled(cap, "not a regular file (a folder)");
    std::filesystem::remove_all(dir);
}

TEST_F(ContentsLoad, MalformedFileNeverCallsBackAndNamesLineAndColumn) {
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(kFixtures / "malformed");
    Contents::setUp(&onDatasLoaded);
    expectStalled(cap, "is not well-formed XML at line 4, column");
    // The completion handler ended with the parser's error, caught at the dispatch boundary.
    bool handlerEnded = false;
    for (auto& t : cap.traces())
        if (t.find("\"complete\"") != std::string::npos && t.find("XML parser failure") != std::string::npos)
            handlerEnded = true;
    EXPECT_TRUE(handlerEnded);
}

}  // namespace
