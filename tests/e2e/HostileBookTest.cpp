// A book that names files outside its folder, run headless: each such name is refused with one
// line on stderr and treated as a missing file, and nothing outside the folder is ever opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BookRun.h"
#include "HostileBook.h"
#include "Program.h"
#include "app/events/PageEvent.h"
#include "pageManager/PageManager.h"
#include "platform/core/BookFile.h"
#include "platform/core/Trace.h"
#include "tests/TempFolder.h"

using app::events::PageEvent;
namespace fs = std::filesystem;

namespace {

void openPage(BookRun& book, const char16_t* id) {
    auto link = std::make_shared<contents::LinkData>();
    link->id = id;
    link->level = -1;
    book.doc->dispatchEvent(PageEvent(PageEvent::PAGE_CHANGED, link));
}

size_t linesWith(const rt::TraceCapture& cap, const std::string& a, const std::string& b) {
    const auto& w = cap.warnings();
    return static_cast<size_t>(std::count_if(w.begin(), w.end(), [&](const std::string& line) {
        return line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    }));
}

// Runs the book to its home screen, opens the pages one after the other, and runs on until a line
// holding both `a` and `b` is said (the last load of the run) and a little after.
void readThrough(BookRun& book, std::initializer_list<const char16_t*> ids, const rt::TraceCapture& cap,
                 const std::string& a, const std::string& b) {
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    for (const char16_t* id : ids) {
        openPage(book, id);
        ASSERT_TRUE(book.tickUntil(
            [&] { return pageManager::PageManager::myPage && pageManager::PageManager::myPage->id == id; }, 400));
    }
    ASSERT_TRUE(book.tickUntil([&] { return linesWith(cap, a, b) > 0; }, 400))
        << ::testing::PrintToString(cap.warnings());
    book.tickUntil([] { return false; }, 30);
}

}  // namespace

namespace {

// The book run headless through the resolver chosen.
void refusesNamesOutsideAndOpensNone(rt::BookFile::Resolver resolver) {
    rt::BookFile::chooseResolver(resolver);
    hostile::HostileBook hb(9);
    hostile::OpenWatch watch;
    hb.watchAll(watch);
    rt::TraceCapture cap;
    {
        BookRun book(hb.book);
        // The preface's title image is an absolute path; spring's leads out through a link.
        readThrough(book, {u"preface", u"spring"}, cap, "escape.png", "refused");
    }
    const std::string absolute = (hb.outside / "secret.png").string();
    struct Named {
        std::string path, reason;
    } named[] = {
        {"\"../outside/secret.mp3\"", "leads out of the book folder"},    // the music
        {"image " + absolute + ":", "an absolute path"},                  // a title image
        {"/media/titles/escape.png:", "leads out of the book folder"},    // a title image, by a link
        {"/media/art/away/secret.png:", "leads out of the book folder"},  // a bitmap, by a folder link
        {"/media/../../outside/secret.png:", "leads out of the book folder"},
    };
    for (const Named& n : named) EXPECT_EQ(linesWith(cap, n.path, n.reason), 1u) << n.path;
    EXPECT_TRUE(watch.opened().empty());
    // The watch does see an opening.
    std::ifstream(hb.outside / "secret.txt").get();
    EXPECT_EQ(watch.opened(), std::vector<std::string>{"secret.txt"});
}

}  // namespace

TEST(HostileBook, NamesOutsideTheFolderAreRefusedAndNeverOpened) {
    refusesNamesOutsideAndOpensNone(rt::BookFile::Resolver::Kernel);
}

TEST(HostileBook, NamesOutsideTheFolderAreRefusedAndNeverOpenedOnTheWalk) {
    refusesNamesOutsideAndOpensNone(rt::BookFile::Resolver::Walk);
}

namespace {

// A copy of the bundled book whose names go around a check of the name as text (a missing folder,
// then `..`, then a link out), name named pipes and a device, beside root/outside.
struct DetourBook {
    testsupport::TempFolder folder{"vorel-detour"};
    fs::path book = folder.path() / "book", outside = folder.path() / "outside";
    DetourBook() {
        fs::copy(fs::path(VOREL_SOURCE_DIR) / "assets", book, fs::copy_options::recursive);
        fs::create_directories(outside);
        fs::copy_file(book / "media" / "titles" / "roses.png", outside / "secret.png");
        fs::copy_file(book / "media" / "music" / "garden-theme.mp3", outside / "secret.mp3");
        fs::create_symlink("../../../outside/secret.png", book / "media" / "titles" / "out.png");
        fs::create_symlink("../../../outside/secret.mp3", book / "media" / "music" / "out.mp3");
        fs::create_symlink("../../../outside/secret.png", book / "media" / "art" / "out.png");
        fs::create_symlink("/dev/zero", book / "media" / "titles" / "zero.png");
        for (const char* pipe : {"media/titles/pipe.png", "media/art/pipe.png"})
            if (::mkfifo((book / pipe).c_str(), 0600) != 0) throw std::runtime_error("no named pipe");
        std::string data = hostile::readText(book / "Data" / "data.xml");
        hostile::replaceOnce(data, "<music>media/music/garden-theme.mp3</music>",
                             "<music>nope/../media/music/out.mp3</music>");
        hostile::replaceOnce(data, "<image>media/titles/preface.png</image>",
                             "<image>nope/../media/titles/out.png</image>");
        hostile::replaceOnce(data, "<image>media/titles/spring.png</image>", "<image>media/titles/pipe.png</image>");
        hostile::replaceOnce(data, "<image>media/titles/summer.png</image>",
                             "<image>nope/../media/titles/zero.png</image>");
        hostile::replaceOnce(data, "<image>media/titles/winter.png</image>", "<image>media/titles/zero.png</image>");
        hostile::writeText(book / "Data" / "data.xml", data);
        std::string art = hostile::readText(book / "art.xml");
        hostile::replaceOnce(art, "file=\"media/art/sky.png\"", "file=\"nope/../media/art/out.png\"");
        hostile::replaceOnce(art, "file=\"media/art/dawn.png\"", "file=\"media/art/pipe.png\"");
        hostile::writeText(book / "art.xml", art);
    }
};

}  // namespace

TEST(HostileBook, DetoursPipesAndDevicesAreRefusedAndTheRunGoesOn) {
    DetourBook db;
    hostile::OpenWatch watch;
    for (const char* f : {"secret.png", "secret.mp3"}) watch.watch(db.outside / f);
    rt::TraceCapture cap;
    {
        BookRun book(db.book);
        readThrough(book, {u"preface", u"spring", u"summer", u"winter"}, cap, "book/media/titles/zero.png",
                    "leads out");
    }
    struct Named {
        const char *path, *reason;
    } named[] = {
        {"nope/../media/music/out.mp3", "No such file"},
        {"nope/../media/titles/out.png", "No such file"},
        {"nope/../media/art/out.png", "No such file"},
        {"media/titles/pipe.png", "refused: not a regular file (a named pipe)"},
        {"media/art/pipe.png", "refused: not a regular file (a named pipe)"},
        {"nope/../media/titles/zero.png", "No such file"},
        {"book/media/titles/zero.png", "refused: leads out of the book folder"},
    };
    for (const Named& n : named) EXPECT_EQ(linesWith(cap, n.path, n.reason), 1u) << n.path;
    EXPECT_TRUE(watch.opened().empty());
}

TEST(HostileBook, ItsOwnFilesAreOpenedInsideItsFolderToo) {
    // The art file through a link out, and the content file as a named pipe: the book is not
    // shown, and says why, instead of showing what lies outside or waiting forever.
    DetourBook db;
    fs::copy_file(db.book / "art.xml", db.outside / "art.xml");
    fs::remove(db.book / "art.xml");
    fs::create_symlink("../outside/art.xml", db.book / "art.xml");
    rt::TraceCapture cap;
    {
        rt::Player player;
        OpenBook opened(player, db.book);
        EXPECT_FALSE(opened.document());
        ASSERT_TRUE(opened.error());
        EXPECT_NE(opened.error()->find("leads out of the book folder"), std::string::npos) << *opened.error();
    }
    fs::remove(db.book / "art.xml");
    fs::copy_file(db.outside / "art.xml", db.book / "art.xml");
    fs::remove(db.book / "Data" / "data.xml");
    ASSERT_EQ(::mkfifo((db.book / "Data" / "data.xml").c_str(), 0600), 0);
    BookRun book(db.book);
    ASSERT_TRUE(book.tickUntil([&] { return book.opened.error().has_value(); }, 200));
    EXPECT_NE(book.opened.error()->find("named pipe"), std::string::npos) << *book.opened.error();
    EXPECT_FALSE(Vorel::appIsReady);
}

TEST(HostileBook, NamesCannotWriteLinesOrDriveTheTerminal) {
    // Names that hold a line break and a line of the state log, or a terminal's escape: the whole
    // book is read headless, page by page, and stderr holds each of them escaped, never raw.
    if (!fs::exists(program::vorelBinary())) GTEST_SKIP() << "no vorel next to the test binary";
    const std::string forged = "&#10;state: page FORGED textPage", clear = "&#27;[2J";
    testsupport::TempFolder folder("vorel-forged");
    const fs::path book = folder.path() / "book";
    fs::copy(fs::path(VOREL_SOURCE_DIR) / "assets", book, fs::copy_options::recursive);
    std::string data = hostile::readText(book / "Data" / "data.xml");
    hostile::replaceOnce(data, "<music>media/music/garden-theme.mp3</music>",
                         "<music>media/music/x" + forged + clear + ".mp3</music>");
    hostile::replaceOnce(data, "<image>media/titles/preface.png</image>",
                         "<image>media/titles/x" + forged + clear + ".png</image>");
    hostile::replaceOnce(
        data, "<page id=\"preface\">\n    <type>textPage</type>\n    <title>",
        "<page id=\"preface" + forged + clear + "\">\n    <type>textPage</type>\n    <title>" + forged + clear);
    hostile::replaceOnce(data, "id=\"preface\" level", "id=\"preface" + forged + clear + "\" level");
    hostile::replaceOnce(data, "<link name=\"پیش‌درآمد",
                         "<link name=\"" + forged + clear + "پیش‌درآمد");
    hostile::replaceOnce(data, "<content>\nپشت کوچه", "<content>" + forged + clear + "\nپشت کوچه");
    hostile::writeText(book / "Data" / "data.xml", data);
    std::string art = hostile::readText(book / "art.xml");
    hostile::replaceOnce(art, "file=\"media/art/sky.png\"", "file=\"media/art/x" + forged + clear + ".png\"");
    hostile::writeText(book / "art.xml", art);

    const fs::path err = folder.path() / "stderr";
    program::run("cd '" + folder.path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY VOREL_STATE_LOG=1 HOME='" +
                 (folder.path() / "home").string() + "' XDG_DATA_HOME='" + (folder.path() / "data").string() + "' '" +
                 program::vorelBinary().string() + "' --trace --snapshots '" + (folder.path() / "shots").string() +
                 "' '" + book.string() + "' >/dev/null 2>'" + err.string() + "'");
    const std::string said = program::readFile(err);
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find("\nstate: page FORGED"), std::string::npos) << said;
    // Each kind of line did quote the names, escaped.
    std::vector<std::string> lines;
    for (size_t at = 0; at < said.size();) {
        size_t end = std::min(said.find('\n', at), said.size());
        lines.push_back(said.substr(at, end - at));
        at = end + 1;
    }
    for (const char* kind : {"cannot load image ", "sound \"", "art image ", "state: page preface\\n",
                             "page title is : ", "load content: ", "[IOErrorEvent "}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find(kind) != std::string::npos &&
                                           line.find("state: page FORGED textPage\\x1b[2J") != std::string::npos;
                                }))
            << kind << "\n"
            << said;
    }
}
