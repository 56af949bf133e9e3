/*
 * Exercises the page history that PageEvent keeps in statics. Constructing a PAGE_CHANGED event
 * with a link records that link in PageEvent::history and makes it currentLink; lastPage steps
 * back; dispatching records nothing. The history does not exist until the first constructor or
 * lastPage call, which starts it as a single home link of level 0 before doing its own step. A
 * link's level decides how many entries stay before it is appended. Each test starts with no
 * history, because the test program resets statics after every test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "app/events/PageEvent.h"
#include "contents/LinkData.h"
#include "platform/core/Errors.h"
#include "platform/events/EventDispatcher.h"

using app::events::PageEvent;
using contents::LinkData;

namespace {

// Each call makes a new LinkData, so two links with equal ids are still different pointers, which
// the identity checks below rely on.
std::shared_ptr<LinkData> link(const char16_t* id, int32_t level) {
    auto l = std::make_shared<LinkData>();
    l->id = rt::String(id);
    l->level = level;
    return l;
}

// The history as ids, "none" while it does not exist.
std::vector<rt::String> historyIds() {
    if (!PageEvent::history) return {u"none"};
    std::vector<rt::String> ids;
    // An id is optional; an unset one shows as <unset>.
    for (auto& l : *PageEvent::history) ids.push_back(l->id.value_or(u"<unset>"));
    return ids;
}

using Ids = std::vector<rt::String>;

TEST(PageEvent, WorkedRun) {
    struct Step {
        const char16_t* request;  // nullptr: back
        int32_t level;
        Ids history;
        const char16_t* current;
    };
    // Trace: A at level 0 replaces the starting [homePage]. B and C at -1 append. B at level 1
    // keeps one entry, then appends. The first back drops B, and the second, on a single entry,
    // keeps A. C at level 5, beyond the length of 1, appends.
    const Step steps[] = {
        {u"A", 0, {u"A"}, u"A"},       {u"B", -1, {u"A", u"B"}, u"B"}, {u"C", -1, {u"A", u"B", u"C"}, u"C"},
        {u"B", 1, {u"A", u"B"}, u"B"}, {nullptr, 0, {u"A"}, u"A"},     {nullptr, 0, {u"A"}, u"A"},
        {u"C", 5, {u"A", u"C"}, u"C"},
    };
    EXPECT_EQ(historyIds(), Ids{u"none"});
    EXPECT_EQ(PageEvent::currentPage(), u"homePage");
    int n = 1;
    for (const Step& s : steps) {
        // A temporary event, made only for what its constructor does to the history.
        if (s.request)
            PageEvent(PageEvent::PAGE_CHANGED, link(s.request, s.level));
        else
            PageEvent::lastPage();
        EXPECT_EQ(historyIds(), s.history) << "step " << n;
        EXPECT_EQ(PageEvent::currentPage(), rt::String(s.current)) << "step " << n;
        ++n;
    }
}

struct FirstCase {
    int32_t level;
    Ids history;
};
// Names the case by its level in gtest's output.
void PrintTo(const FirstCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class FirstRequest : public testing::TestWithParam<FirstCase> {};

TEST_P(FirstRequest, StartsFromTheHomeLink) {
    PageEvent(PageEvent::PAGE_CHANGED, link(u"X", GetParam().level));
    EXPECT_EQ(historyIds(), GetParam().history);
    EXPECT_EQ(PageEvent::currentPage(), u"X");
}

INSTANTIATE_TEST_SUITE_P(PageEvent, FirstRequest,
                         testing::Values(FirstCase{-1, {u"homePage", u"X"}}, FirstCase{0, {u"X"}},
                                         FirstCase{1, {u"homePage", u"X"}}));

struct LevelCase {
    int32_t level;
    Ids history;  // from [homePage, A, B]
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelRule : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelRule, KeepsTheEntriesBeforeTheLevel) {
    // The first request starts the history as [homePage] and appends A, so X meets [homePage, A,
    // B].
    PageEvent(PageEvent::PAGE_CHANGED, link(u"A", -1));
    PageEvent(PageEvent::PAGE_CHANGED, link(u"B", -1));
    PageEvent(PageEvent::PAGE_CHANGED, link(u"X", GetParam().level));
    EXPECT_EQ(historyIds(), GetParam().history) << "level " << GetParam().level;
}

// From a length of 3: level -1 appends and 0 clears. A positive level keeps that many entries,
// capped at the length, so 2 drops B. Any other negative level keeps the length plus the level,
// never fewer than none, so -2 keeps one. The extremes neither wrap nor fail.
INSTANTIATE_TEST_SUITE_P(PageEvent, LevelRule,
                         testing::Values(LevelCase{-1, {u"homePage", u"A", u"B", u"X"}}, LevelCase{0, {u"X"}},
                                         LevelCase{2, {u"homePage", u"A", u"X"}},
                                         LevelCase{3, {u"homePage", u"A", u"B", u"X"}},  // at the length
                                         LevelCase{7, {u"homePage", u"A", u"B", u"X"}},  // beyond it
                                         LevelCase{-2, {u"homePage", u"X"}},             // counts from the end
                                         LevelCase{-3, {u"X"}}, LevelCase{-5, {u"X"}},   // never before the first
                                         LevelCase{INT32_MIN, {u"X"}},
                                         LevelCase{INT32_MAX, {u"homePage", u"A", u"B", u"X"}}));

// The history and currentLink hold the very shared pointers passed in, not copies of the links.
TEST(PageEvent, HistoryHoldsTheVeryLinksOfTheRequests) {
    auto a = link(u"A", 0);
    auto b = link(u"B", -1);
    PageEvent ea(PageEvent::PAGE_CHANGED, a);
    PageEvent eb(PageEvent::PAGE_CHANGED, b);
    ASSERT_EQ(PageEvent::history->size(), 2u);
    EXPECT_EQ(PageEvent::history->at(0), a);
    EXPECT_EQ(PageEvent::history->at(1), b);
    EXPECT_EQ(PageEvent::currentLink, b);
    EXPECT_EQ(ea.linkData, a);
    EXPECT_EQ(eb.linkData, b);
}

TEST(PageEvent, FirstEventSkippingHistoryLeavesOnlyTheHomeLink) {
    auto x = link(u"X", -1);
    // The third argument skips recording: the history is still started with the home link, but X
    // only becomes current.
    PageEvent e(PageEvent::PAGE_CHANGED, x, true);
    EXPECT_EQ(historyIds(), Ids{u"homePage"});
    EXPECT_EQ(PageEvent::history->front()->level, 0);
    EXPECT_EQ(PageEvent::currentLink, x);
    EXPECT_EQ(PageEvent::currentPage(), u"X");
}

TEST(PageEvent, LastPageOnOneEntryRemovesNothingAndNamesThatSameLink) {
    auto a = link(u"A", 0);
    PageEvent(PageEvent::PAGE_CHANGED, a);
    // A lone entry is never removed: the returned event names it, and it stays current.
    PageEvent back = PageEvent::lastPage();
    EXPECT_EQ(back.linkData, a);
    EXPECT_EQ(PageEvent::currentLink, a);
    EXPECT_EQ(historyIds(), Ids{u"A"});
    EXPECT_EQ(back.type(), PageEvent::PAGE_CHANGED);
}

TEST(PageEvent, LastPageTwiceStepsBackTwice) {
    PageEvent(PageEvent::PAGE_CHANGED, link(u"A", 0));
    PageEvent(PageEvent::PAGE_CHANGED, link(u"B", -1));
    PageEvent(PageEvent::PAGE_CHANGED, link(u"C", -1));
    EXPECT_EQ(PageEvent::lastPage().linkData->id.value_or(u""), u"B");
    EXPECT_EQ(historyIds(), (Ids{u"A", u"B"}));
    EXPECT_EQ(PageEvent::currentPage(), u"B");
    EXPECT_EQ(PageEvent::lastPage().linkData->id.value_or(u""), u"A");
    EXPECT_EQ(historyIds(), Ids{u"A"});
    EXPECT_EQ(PageEvent::currentPage(), u"A");
}

TEST(PageEvent, LastPageBeforeAnyRequestNamesTheHomePage) {
    // With no history yet, lastPage starts it and names the home link itself.
    PageEvent back = PageEvent::lastPage();
    EXPECT_EQ(historyIds(), Ids{u"homePage"});
    ASSERT_TRUE(back.linkData);
    EXPECT_EQ(back.linkData, PageEvent::history->front());
    EXPECT_EQ(back.linkData->level, 0);
    EXPECT_EQ(PageEvent::currentPage(), u"homePage");
}

TEST(PageEvent, CurrentPageIsHomeAfterSteppingBackOntoTheHomeLink) {
    PageEvent(PageEvent::PAGE_CHANGED, link(u"B", -1));
    EXPECT_EQ(PageEvent::currentPage(), u"B");
    PageEvent::lastPage();
    EXPECT_EQ(PageEvent::currentPage(), u"homePage");
    ASSERT_TRUE(PageEvent::currentLink);
}

TEST(PageEvent, NullLinkFailsOnlyWhenTheStepIsRecorded) {
    EXPECT_THROW(PageEvent(PageEvent::PAGE_CHANGED, nullptr), rt::TypeError);
    // The history was created before the failure, as the steps run in order.
    EXPECT_EQ(historyIds(), Ids{u"homePage"});
    // Skipping the record takes the null link without failing; with no current link, currentPage
    // falls back to homePage.
    PageEvent skipped(PageEvent::PAGE_CHANGED, nullptr, true);
    EXPECT_FALSE(PageEvent::currentLink);
    EXPECT_EQ(PageEvent::currentPage(), u"homePage");
}

TEST(PageEvent, BubblesAndIsNotCancelable) {
    PageEvent e(PageEvent::PAGE_CHANGED, link(u"A", 0));
    EXPECT_EQ(PageEvent::PAGE_CHANGED, u"pageIsChanged");
    EXPECT_EQ(e.type(), u"pageIsChanged");
    EXPECT_TRUE(e.bubbles());
    EXPECT_FALSE(e.cancelable());
    PageEvent back = PageEvent::lastPage();
    EXPECT_TRUE(back.bubbles());
    EXPECT_FALSE(back.cancelable());
}

TEST(PageEvent, DispatchingCarriesTheLinkAndRecordsNothing) {
    rt::EventDispatcher source;
    std::vector<std::shared_ptr<LinkData>> heard;
    // The listener casts back to PageEvent by reference, so a delivered event of another type
    // would throw std::bad_cast here.
    source.addListener(PageEvent::PAGE_CHANGED, rt::ListenerKey{nullptr, "page"}, {}, [&](rt::Event& e) {
        auto& pe = dynamic_cast<PageEvent&>(e);
        heard.push_back(pe.linkData);
    });
    auto a = link(u"A", -1);
    PageEvent e(PageEvent::PAGE_CHANGED, a);
    EXPECT_EQ(historyIds(), (Ids{u"homePage", u"A"}));
    source.dispatchEvent(e);
    source.dispatchEvent(e);  // a second dispatch goes out as a copy
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], a);
    EXPECT_EQ(heard[1], a);
    EXPECT_EQ(historyIds(), (Ids{u"homePage", u"A"}));
    EXPECT_EQ(PageEvent::currentLink, a);
}

}  // namespace
