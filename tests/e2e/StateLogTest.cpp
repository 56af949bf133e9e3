// What the hosts tell a driver about the bundled book: each state as soon as the book's own
// animations have brought it there (the drifting clouds never rest and hold nothing back), once
// per arrival, and the menu rows numbered as the reader sees them, top first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BookRun.h"
#include "TallRowBook.h"
#include "Vorel.h"
#include "app/MainAnim.h"
#include "app/events/PageEvent.h"
#include "hosts/StateWatch.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "tests/TempFolder.h"

using app::events::PageEvent;

namespace {

struct Told {
    std::string state;
    int tick;  // the tick of the walk in which it was told
};

bool areaOpenOn(const char* id);
bool home();

class StateLog : public ::testing::Test {
protected:
    StateLog() = default;
    explicit StateLog(std::unique_ptr<BookRun> run) : bookRun(std::move(run)) {}

    void SetUp() override {
        watch.setListener([this](const std::string& s) { told.push_back({s, ticks}); });
        watch.start();
        ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    }

    // Ticks one frame at a time until `arrived` holds after a tick, then one more; returns the
    // tick in which it first held when that tick began (-1 if it never did).
    int tickUntilArrived(const std::function<bool()>& arrived, int maxTicks = 400) {
        for (int i = 0; i < maxTicks; ++i) {
            bool was = arrived();
            ++ticks;
            book.player.tick();
            if (was) return ticks;
        }
        return -1;
    }

    // The state told last, and in which tick.
    const Told& last() const { return told.back(); }

    // The centre of the pressable thing of that kind and name now.
    rt::Point target(const std::string& kind, const std::string& name) const {
        for (const StateWatch::Target& t : watch.targets())
            if (t.kind == kind && t.name == name) return t.stage;
        ADD_FAILURE() << "no " << kind << " " << name << " among the targets";
        return rt::Point(-1, -1);
    }

    void press(const std::string& kind, const std::string& name) {
        rt::Point at = target(kind, name);
        book.player.tap(at.x, at.y);
    }

    // From the start, the main menu opened from the home screen; its rows as targets, in order.
    std::vector<StateWatch::Target> openMainMenuRows() {
        std::vector<StateWatch::Target> rows;
        if (tickUntilArrived(home) <= 0) return rows;
        book.player.tick(30);
        press("button", "MainMenu");
        if (tickUntilArrived([] { return areaOpenOn("MainMenu"); }) <= 0) return rows;
        book.player.tick(72);
        for (const StateWatch::Target& t : watch.targets())
            if (t.kind == "row") rows.push_back(t);
        return rows;
    }

    std::unique_ptr<BookRun> bookRun = std::make_unique<BookRun>();
    BookRun& book = *bookRun;
    StateWatch watch{book.player};
    std::vector<Told> told;
    int ticks = 0;
};

// The page asked for is the page shown, and the page area stands open on its last frame.
bool areaOpenOn(const char* id) {
    auto* area = pageManager::PageAnim::ME.get();
    auto shown = pageManager::PageManager::myPage;
    return PageEvent::currentPage() == rt::u(id) && shown && shown->id == rt::u(id) && area->visible() &&
           area->currentFrame() == area->totalFrames();
}

// Home asked for, the page area closed, and the background arrived back on its home frame.
bool home() {
    auto* background = app::MainAnim::ME.get();
    return PageEvent::currentPage() == u"homePage" && !pageManager::PageAnim::ME->visible() &&
           background->currentFrame() == background->currentLabels().front().frame;
}

TEST_F(StateLog, EachStateIsToldInTheFrameAfterTheBooksAnimationsArriveAndOnlyThen) {
    int at = tickUntilArrived(home);
    ASSERT_GT(at, 0);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].state, "intro");
    EXPECT_EQ(told[1].state, "home");
    EXPECT_EQ(told[1].tick, at);

    // Home screen -> main menu -> a text page -> back to the menu -> home -> a text page -> home:
    // each told once, when it has arrived.
    struct Step {
        std::string kind, name;
        std::function<bool()> arrived;
        std::string state;
    };
    const Step steps[] = {
        {"button", "MainMenu", [] { return areaOpenOn("MainMenu"); }, "page MainMenu menu"},
        {"row", "4", [] { return areaOpenOn("aboutBook"); }, "page aboutBook textPage"},
        {"button", "backButtonDispatcher", [] { return areaOpenOn("MainMenu"); }, "page MainMenu menu"},
        {"button", "homePage", home, "home"},
        {"button", "aboutBook", [] { return areaOpenOn("aboutBook"); }, "page aboutBook textPage"},
        {"button", "homePage", home, "home"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind + " " + s.name);
        // Let the titles and rows come to rest, so the press lands where a reader's would.
        book.player.tick(72);
        ticks += 72;
        const size_t before = told.size();
        press(s.kind, s.name);
        at = tickUntilArrived(s.arrived);
        ASSERT_GT(at, 0);
        ASSERT_EQ(told.size(), before + 1);
        EXPECT_EQ(last().state, s.state);
        EXPECT_EQ(last().tick, at);
        // Standing there tells nothing more, while the clouds drift on.
        book.player.tick(100);
        ticks += 100;
        EXPECT_EQ(told.size(), before + 1);
    }
}

TEST_F(StateLog, MenuRowsAreNumberedAsShownTopFirst) {
    // The main menu lists five links, one row under the other.
    std::vector<StateWatch::Target> rows = openMainMenuRows();
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, std::to_string(i));
        if (i > 0) {
            EXPECT_LT(rows[i - 1].stage.y, rows[i].stage.y) << "row " << i;
        }
    }

    // Row N opens the Nth link of the content file, read from the top.
    const std::pair<const char*, const char*> cases[] = {{"0", "preface"}, {"4", "aboutBook"}};
    for (const auto& [row, page] : cases) {
        SCOPED_TRACE(row);
        press("row", row);
        ASSERT_GT(tickUntilArrived([want = page] { return areaOpenOn(want); }), 0);
        book.player.tick(72);
        press("button", "backButtonDispatcher");
        ASSERT_GT(tickUntilArrived([] { return areaOpenOn("MainMenu"); }), 0);
        book.player.tick(72);
    }
}

// The main menu's first row is far taller than the list: only its top shows, and a press there
// opens its page.
class StateLogTallRow : public StateLog {
protected:
    StateLogTallRow() : StateLog(std::make_unique<BookRun>(tallRowBook())) {}
    static std::filesystem::path tallRowBook() {
        static testsupport::TempFolder folder("vorel-tall-row");
        static const std::filesystem::path book = tall_row::makeBook(folder.path() / "book");
        return book;
    }
};

TEST_F(StateLogTallRow, ARowTallerThanTheListIsATargetWhereItShows) {
    // The row's own centre lies far below the list's bottom edge, where a press reaches nothing.
    std::vector<StateWatch::Target> rows = openMainMenuRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].name, "0");
    press("row", "0");
    ASSERT_GT(tickUntilArrived([] { return areaOpenOn("preface"); }), 0);
}

}  // namespace
