// A book that names files outside its folder, run headless: each such name is refused with one
// line on stderr and treated as a missing file, and nothing outside the folder is ever opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "BookRun.h"
#include "HostileBook.h"
#include "app/events/PageEvent.h"
#include "pageManager/PageManager.h"
#include "platform/core/Trace.h"

using app::events::PageEvent;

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

}  // namespace

TEST(HostileBook, NamesOutsideTheFolderAreRefusedAndNeverOpened) {
    hostile::HostileBook hb(9);
    hostile::OpenWatch watch;
    hb.watchAll(watch);
    rt::TraceCapture cap;
    {
        BookRun book(hb.book);
        ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
        // The preface's title image is an absolute path; spring's leads out through a link.
        for (const char16_t* id : {u"preface", u"spring"}) {
            openPage(book, id);
            ASSERT_TRUE(book.tickUntil(
                [&] { return pageManager::PageManager::myPage && pageManager::PageManager::myPage->id == id; }, 400));
        }
        ASSERT_TRUE(book.tickUntil([&] { return linesWith(cap, "escape.png", "refused") > 0; }, 400))
            << ::testing::PrintToString(cap.warnings());
        book.tickUntil([] { return false; }, 30);
    }
    const std::string absolute = (hb.outside / "secret.png").string();
    struct Named {
        std::string path, reason;
    } named[] = {
        {"\"../outside/secret.mp3\"", "leads out of the book folder"},             // the music
        {"image " + absolute + ":", "an absolute path"},                           // a title image
        {"image media/titles/escape.png:", "leads out of the book folder"},        // a title image, by a link
        {"art image media/art/away/secret.png:", "leads out of the book folder"},  // a bitmap, by a folder link
        {"art image media/../../outside/secret.png:", "leads out of the book folder"},
    };
    for (const Named& n : named) EXPECT_EQ(linesWith(cap, n.path, n.reason), 1u) << n.path;
    EXPECT_TRUE(watch.opened().empty());
    // The watch does see an opening.
    std::ifstream(hb.outside / "secret.txt").get();
    EXPECT_EQ(watch.opened(), std::vector<std::string>{"secret.txt"});
}
