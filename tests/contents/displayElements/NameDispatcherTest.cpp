/*
 * Checks the four button classes that the art builds as `NameDispatcher`s. A click on a named
 * button sends a bubbling `PAGE_CHANGED` `PageEvent` whose link id is the button's instance name
 * at level 0, and that link alone replaces `PageEvent::history`. The exact name
 * `backButtonDispatcher` instead steps back through the history, and names containing lowercase
 * "instance" send nothing. A listener on the document class records each request in `requests`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/events/PageEvent.h"
#include "back_button.h"
#include "contents/Contents.h"
#include "contents/displayElements/NameDispatcher.h"
#include "home_button.h"
#include "info_button.h"
#include "mainMenu_button.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/player/Player.h"

namespace {

using app::events::PageEvent;
using contents::displayElements::NameDispatcher;

// Buttons 50 by 50 in a row, 100 apart; each has an icon child that clicks must not reach.
const char* kNamedClipsArt = R"(<?xml version="1.0"?>
<art width="1024" height="768" fps="24" document="Main">
  <symbol name="Main">
    <child name="backButtonDispatcher" symbol="Back" x="0"/>
    <child name="page2" symbol="Home" x="100"/>
    <child name="instance7" symbol="Info" x="200"/>
    <child name="myinstance" symbol="Info" x="300"/>
    <child symbol="Menu" x="400"/>
    <child name="Instance" symbol="Menu" x="500"/>
    <child name="homePage" symbol="Menu" x="600"/>
    <child name="BackButtonDispatcher" symbol="Back" x="700"/>
  </symbol>
  <symbol name="Icon"><rect x="10" y="10" width="30" height="30" fill="#ffffff"/></symbol>
  <symbol name="Back" class="back_button">
    <rect width="50" height="50" fill="#224466"/><child name="icon" symbol="Icon"/>
  </symbol>
  <symbol name="Home" class="home_button">
    <rect width="50" height="50" fill="#224466"/><child name="icon" symbol="Icon"/>
  </symbol>
  <symbol name="Info" class="info_button">
    <rect width="50" height="50" fill="#224466"/><child name="icon" symbol="Icon"/>
  </symbol>
  <symbol name="Menu" class="mainMenu_button">
    <rect width="50" height="50" fill="#224466"/><child name="icon" symbol="Icon"/>
  </symbol>
</art>)";

// What the document's listener saw in one request: the link's id and level, and the event's
// target.
struct Request {
    std::optional<rt::String> id;
    int32_t level;
    rt::EventDispatcher* target;
};

class NameDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        auto art = rt::ArtFile::parse(kNamedClipsArt, &err);
        ASSERT_TRUE(art) << err;
        // The classes are registered before `startDocument`, so children whose symbol names these
        // classes are built as these types.
        rt::ArtBuilder::registerClass(u"back_button", [] { return rt::make<back_button>(); });
        rt::ArtBuilder::registerClass(u"home_button", [] { return rt::make<home_button>(); });
        rt::ArtBuilder::registerClass(u"info_button", [] { return rt::make<info_button>(); });
        rt::ArtBuilder::registerClass(u"mainMenu_button", [] { return rt::make<mainMenu_button>(); });
        player.useArt(std::move(*art));
        doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
        ASSERT_TRUE(doc);
        // The document class hears every request, as the bubbling event reaches it.
        doc->addListener(PageEvent::PAGE_CHANGED, rt::ListenerKey{this, "request"}, {}, [this](rt::Event& e) {
            auto& pe = dynamic_cast<PageEvent&>(e);
            // The target is the button itself, not the clicked icon, because the button turns
            // `mouseChildren` off.
            requests.push_back(Request{pe.linkData->id, pe.linkData->level, e.target()});
        });
    }
    // Clicks on the button's icon, which the button keeps from being the target.
    void click(double x) { player.tap(x + 25, 25); }

    static std::shared_ptr<contents::LinkData> link(const char16_t* id, int32_t level) {
        auto l = std::make_shared<contents::LinkData>();
        l->id = id;
        l->level = level;
        return l;
    }
    static std::vector<rt::String> historyIds() {
        std::vector<rt::String> ids;
        // History links may lack an id; those show as "?".
        for (auto& l : *PageEvent::history) ids.push_back(l->id.value_or(u"?"));
        return ids;
    }

    rt::Player player;
    std::shared_ptr<rt::DisplayObjectContainer> doc;
    std::vector<Request> requests;
};

TEST_F(NameDispatcherTest, EveryButtonSymbolIsAClickableNameDispatcher) {
    for (const char16_t* name : {u"backButtonDispatcher", u"page2", u"instance7", u"homePage"}) {
        auto* b = dynamic_cast<NameDispatcher*>(doc->getChildByName(name));
        ASSERT_NE(b, nullptr) << rt::toUtf8(name);
        EXPECT_TRUE(b->buttonMode());
        EXPECT_FALSE(b->mouseChildren());
        EXPECT_NE(b->getChildByName(u"icon"), nullptr);  // built from its symbol
    }
    EXPECT_NE(dynamic_cast<back_button*>(doc->getChildByName(u"backButtonDispatcher")), nullptr);
    EXPECT_NE(dynamic_cast<home_button*>(doc->getChildByName(u"page2")), nullptr);
    EXPECT_NE(dynamic_cast<info_button*>(doc->getChildByName(u"instance7")), nullptr);
    EXPECT_NE(dynamic_cast<mainMenu_button*>(doc->getChildByName(u"homePage")), nullptr);
    // Made by code, a button class still takes its symbol's art.
    auto made = rt::make<info_button>();
    EXPECT_NE(made->getChildByName(u"icon"), nullptr);
}

TEST_F(NameDispatcherTest, ANamedButtonRequestsItsPageAloneInTheHistory) {
    // Building a `PageEvent` with level -1 appends its link to the history, as the check below
    // shows: "homePage", then "a", then "b".
    PageEvent(PageEvent::PAGE_CHANGED, link(u"a", -1));
    PageEvent(PageEvent::PAGE_CHANGED, link(u"b", -1));
    ASSERT_EQ(historyIds(), (std::vector<rt::String>{u"homePage", u"a", u"b"}));

    rt::TraceCapture cap;
    click(100);
    EXPECT_EQ(cap.traces(), (std::vector<std::string>{"selected page is : page2"}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].id, u"page2");
    EXPECT_EQ(requests[0].level, 0);
    EXPECT_EQ(requests[0].target, doc->getChildByName(u"page2"));
    EXPECT_EQ(historyIds(), (std::vector<rt::String>{u"page2"}));
    ASSERT_TRUE(PageEvent::currentLink);
    // A link made from a button name carries no display name and no icon URL.
    EXPECT_FALSE(PageEvent::currentLink->name);
    EXPECT_FALSE(PageEvent::currentLink->iconURL);

    // Home is a page id like any other: the history then holds home alone.
    click(600);
    EXPECT_EQ(requests.back().id, contents::Contents::homeID);
    EXPECT_EQ(historyIds(), (std::vector<rt::String>{u"homePage"}));
}

TEST_F(NameDispatcherTest, UnnamedButtonsDoNothing) {
    // Child 4 is the `Menu` at x=400, which has no name in the art, so it gets an automatic one
    // containing "instance"; `indexOf` returns -1 when that text is absent.
    rt::String automatic = doc->getChildAt(4)->name();
    ASSERT_NE(rt::indexOf(automatic, u"instance"), -1) << rt::toUtf8(automatic);
    rt::TraceCapture cap;
    // These three buttons are `instance7`, `myinstance`, and the automatic name; all contain
    // "instance", so they send no request and write no trace.
    for (double x : {200.0, 300.0, 400.0}) click(x);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(cap.traces().empty());
    // The test is case-sensitive: "Instance" is a page id.
    click(500);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].id, u"Instance");
}

TEST_F(NameDispatcherTest, TheBackButtonStepsBackWithoutRecording) {
    PageEvent(PageEvent::PAGE_CHANGED, link(u"a", -1));
    PageEvent(PageEvent::PAGE_CHANGED, link(u"b", -1));
    rt::TraceCapture cap;
    // With history "homePage", "a", "b", back drops "b" and requests "a" again, leaving
    // "homePage", "a".
    click(0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].id, u"a");
    EXPECT_EQ(historyIds(), (std::vector<rt::String>{u"homePage", u"a"}));
    click(0);
    click(0);  // a history of one yields the same page again
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].id, u"homePage");
    EXPECT_EQ(requests[2].id, u"homePage");
    EXPECT_EQ(historyIds(), (std::vector<rt::String>{u"homePage"}));
    EXPECT_TRUE(cap.traces().empty());

    // The back name is compared exactly.
    click(700);
    EXPECT_EQ(requests.back().id, u"BackButtonDispatcher");
    EXPECT_EQ(historyIds(), (std::vector<rt::String>{u"BackButtonDispatcher"}));
}

TEST_F(NameDispatcherTest, ARequestForAPageNoOneHasIsStillSent) {
    // The contents now hold only `page9`, yet the click on `page2` still sends its request, and
    // looking it up returns a page with an empty id and no `links1`.
    contents::Contents::parse(u"<data><page id=\"page9\" type=\"menu\"/></data>");
    click(100);
    ASSERT_EQ(requests.size(), 1u);
    auto page = contents::Contents::getPage(requests[0].id);
    EXPECT_EQ(page->id, u"");
    EXPECT_FALSE(page->links1);
}

}  // namespace
