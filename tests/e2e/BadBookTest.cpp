// Books with missing or broken parts: the program names each file on stderr, behaves as
// designed (stays on the intro, empty pages, silence) and never crashes.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "BookRun.h"
#include "app/events/PageEvent.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/core/Trace.h"
#include "soundPlayer/SoundPlayer.h"

namespace fs = std::filesystem;
using app::events::PageEvent;

namespace {

// A copy of the bundled book's art with the given content file (none when null).
fs::path makeBook(const char* dataXml) {
    fs::path dir = fs::temp_directory_path() / ("vorel-badbook-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Data");
    fs::copy_file(fs::path(VOREL_SOURCE_DIR) / "assets" / "art.xml", dir / "art.xml");
    if (dataXml) std::ofstream(dir / "Data" / "data.xml") << dataXml;
    return dir;
}

const char* kBrokenMedia = R"(<?xml version="1.0" encoding="UTF-8"?>
<book>
  <page id="homePage"><type>menu</type><title>خانه</title><music>media/none.mp3</music>
    <links><link name="ناپیدا" id="nowhere" level="-1"/><link name="صفحه" id="p1" level="-1"/></links></page>
  <page id="p1"><type>textPage</type><title>یک</title><image>media/missing.png</image>
    <content>متن</content></page>
</book>)";

}  // namespace

TEST(BadBook, WithoutContentFileItStaysOnTheIntroAndNamesTheFile) {
    rt::TraceCapture cap;
    BookRun book(makeBook(nullptr));
    book.player.tick(200);
    EXPECT_FALSE(Vorel::appIsReady);
    auto* intro = dynamic_cast<rt::MovieClip*>(book.find(u"intro_mc"));
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->currentFrame(), 1);
    EXPECT_TRUE(cap.hasWarningContaining("data.xml"));
}

TEST(BadBook, MalformedContentFileIsReportedWithLineAndColumn) {
    rt::TraceCapture cap;
    BookRun book(makeBook("<book>\n  <page id=\"homePage\">\n</book>"));
    book.player.tick(200);
    EXPECT_FALSE(Vorel::appIsReady);
    EXPECT_TRUE(cap.hasWarningContaining("line 3"));
}

TEST(BadBook, MissingPagesImagesAndMusicGiveEmptyPagesAndSilence) {
    rt::TraceCapture cap;
    BookRun book(makeBook(kBrokenMedia));
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    EXPECT_TRUE(cap.hasWarningContaining("none.mp3"));
    // A link to a page that does not exist opens an empty page: no body, the area opens.
    auto link = std::make_shared<contents::LinkData>();
    link->id = u"nowhere";
    link->level = -1;
    book.doc->dispatchEvent(PageEvent(PageEvent::PAGE_CHANGED, link));
    ASSERT_TRUE(book.tickUntil([] { return pageManager::PageAnim::ME->visible(); }, 200));
    EXPECT_EQ(pageManager::PageManager::ME->currentBody(), nullptr);
    // A text page whose title image is missing still opens; the image is named on stderr.
    auto p1 = std::make_shared<contents::LinkData>();
    p1->id = u"p1";
    p1->level = -1;
    book.doc->dispatchEvent(PageEvent(PageEvent::PAGE_CHANGED, p1));
    ASSERT_TRUE(book.tickUntil([] { return pageManager::PageManager::myPage && pageManager::PageManager::myPage->id == u"p1"; }, 200));
    ASSERT_TRUE(book.tickUntil([&] { return cap.hasWarningContaining("missing.png"); }, 50));
    EXPECT_NE(pageManager::PageManager::ME->currentBody(), nullptr);
}
