// Books with missing or broken parts: the program names each file on stderr, behaves as
// designed (stays on the intro, empty pages, silence) and never crashes. A book whose art or
// content file is missing or broken has an error that names the file (and for XML faults the
// line and column), which the hosts show; missing media do not make a book broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BookRun.h"
#include "OpenBook.h"
#include "app/events/PageEvent.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/core/Trace.h"
#include "soundPlayer/SoundPlayer.h"

namespace fs = std::filesystem;
using app::events::PageEvent;

namespace {

// A copy of the bundled book's art with the given content file (none when null); with
// `artXml`, that art instead.
fs::path makeBook(const char* dataXml, const char* artXml = nullptr) {
    fs::path dir = fs::temp_directory_path() / ("vorel-badbook-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Data");
    if (artXml)
        std::ofstream(dir / "art.xml") << artXml;
    else
        fs::copy_file(fs::path(VOREL_SOURCE_DIR) / "assets" / "art.xml", dir / "art.xml");
    if (dataXml) std::ofstream(dir / "Data" / "data.xml") << dataXml;
    return dir;
}

std::string contentFile(const fs::path& book) {
    return (book / "Data" / "data.xml").string();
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
    fs::path dir = makeBook(nullptr);
    BookRun book(dir);
    EXPECT_FALSE(book.opened.error());  // not known before the load has ended
    book.player.tick(200);
    EXPECT_FALSE(Vorel::appIsReady);
    auto* intro = dynamic_cast<rt::MovieClip*>(book.find(u"intro_mc"));
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->currentFrame(), 1);
    EXPECT_TRUE(cap.hasWarningContaining("data.xml"));
    auto error = book.opened.error();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("\"" + contentFile(dir) + "\""), std::string::npos) << *error;
}

TEST(BadBook, EmptyOrMalformedContentFileIsAnErrorWithLineAndColumn) {
    struct Case {
        const char* xml;
        const char* where;
    };
    for (const Case& c : {
             Case{"", "line 1, column 1"},
             Case{"<book>\n  <page id=\"homePage\">\n</book>", "line 3, column 3"},
             Case{"<book>\r\n<page id=\"homePage\"><title>خانه</title></page>\r\n<page id=\"x\"></book>",
                  "line 3, column 16"},
         }) {
        rt::TraceCapture cap;
        fs::path dir = makeBook(c.xml);
        BookRun book(dir);
        book.player.tick(200);
        EXPECT_FALSE(Vorel::appIsReady);
        auto error = book.opened.error();
        ASSERT_TRUE(error) << c.xml;
        EXPECT_NE(error->find("\"" + contentFile(dir) + "\""), std::string::npos) << *error;
        EXPECT_NE(error->find(c.where), std::string::npos) << *error;
        EXPECT_TRUE(cap.hasWarningContaining(c.where));
    }
}

TEST(BadBook, BrokenArtGivesNoDocumentAndAnErrorNamingTheFile) {
    struct Case {
        const char* art;  // null: no art file at all
        const char* says;
    };
    for (const Case& c : {
             Case{"<art width=\"100\" height=\"100\" fps=\"24\" document=\"Main\">\n  <symbol name=\"Main\">\n</art>",
                  "line 3, column 3"},
             Case{"<art width=\"100\" height=\"100\" fps=\"24\" document=\"Nowhere\"/>", "Nowhere"},
             // Well-formed art without the instances the application is built on.
             Case{"<art width=\"100\" height=\"100\" fps=\"24\" document=\"Main\">"
                  "<symbol name=\"Main\" class=\"Vorel\"/></art>",
                  "cannot build the book's document"},
         }) {
        rt::TraceCapture cap;
        fs::path dir = makeBook(kBrokenMedia, c.art);
        rt::Player player;
        OpenBook book(player, dir);
        EXPECT_FALSE(book.document());
        auto error = book.error();
        ASSERT_TRUE(error) << c.art;
        EXPECT_NE(error->find("\"" + (dir / "art.xml").string() + "\""), std::string::npos) << *error;
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
        EXPECT_TRUE(cap.hasWarningContaining(*error));
    }
    fs::path dir = makeBook(kBrokenMedia);
    fs::remove(dir / "art.xml");
    rt::Player player;
    OpenBook book(player, dir);
    EXPECT_FALSE(book.document());
    ASSERT_TRUE(book.error());
    EXPECT_NE(book.error()->find("No such file"), std::string::npos) << *book.error();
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
    ASSERT_TRUE(book.tickUntil(
        [] { return pageManager::PageManager::myPage && pageManager::PageManager::myPage->id == u"p1"; }, 200));
    ASSERT_TRUE(book.tickUntil([&] { return cap.hasWarningContaining("missing.png"); }, 50));
    EXPECT_NE(pageManager::PageManager::ME->currentBody(), nullptr);
    EXPECT_FALSE(book.opened.error());
}
