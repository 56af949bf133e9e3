/*
 * Tests a text page that turns content with markers into an HTML document and shows it through one
 * shared web view placed over a hidden placeholder. The fixture loads art whose TextPage symbol
 * holds a "scrollMC" child, and puts a moved, half-scaled area sprite on the stage. show() adds
 * each page to that area before calling setUp, so the page is already on the stage when it places
 * the view. recording() reads back the document, viewport and showing state from the shared view's
 * backend.
 */
#include <gtest/gtest.h>

#include <memory>

#include "contents/PageData.h"
#include "pageManager/pageTypes/TextPage.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/Sprite.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/RecordingWebViewBackend.h"

namespace {

using pageManager::pageTypes::TextPage;

// TextPage is 600x500, with its placeholder at (50, 60) and 300x200 in size (from Area); the
// expected viewports are derived from these numbers.
const char* kTextPageArt = R"(<?xml version="1.0"?>
<art width="1024" height="768" fps="24" document="Main">
  <symbol name="Main"/>
  <symbol name="TextPage" class="TextPage">
    <rect x="0" y="0" width="600" height="500" fill="#ffffff"/>
    <child name="scrollMC" symbol="Area" x="50" y="60"/>
  </symbol>
  <symbol name="Area">
    <rect x="0" y="0" width="300" height="200" fill="#cccccc"/>
  </symbol>
  <symbol name="Bare"/>
</art>)";

const rt::String kHead =
    u"<html class=\"no-js\" lang=\"fa\" dir=\"rtl\"><head><meta charset=\"UTF-8\"></head><body  "
    u"style=\"text-align:justify; font-size:";

// Builds the expected page: the fixed head, the font size in px, then the converted body.
rt::String document(const rt::String& size, const rt::String& body) {
    return kHead + size + u"px;\">" + body + u"</body></html>";
}

std::shared_ptr<contents::PageData> page(const rt::String& content) {
    auto p = std::make_shared<contents::PageData>();
    p->id = u"p";
    p->type = u"textPage";
    p->content = content;
    return p;
}

rt::RecordingWebViewBackend& recording() {
    // The cast below throws std::bad_cast unless the backend is a RecordingWebViewBackend.
    auto& view = rt::checked(TextPage::webView(), "web view");
    return dynamic_cast<rt::RecordingWebViewBackend&>(*view->backend());
}

class TextPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        auto art = rt::ArtFile::parse(kTextPageArt, &err);
        ASSERT_TRUE(art) << err;
        player.useArt(std::move(*art));
        // The page area: moved and scaled, as the stage layout leaves it.
        area = rt::make<rt::Sprite>();
        area->setX(100);
        area->setY(20);
        area->setScaleX(0.5);
        area->setScaleY(0.5);
        player.stage().addChild(area);
    }
    std::shared_ptr<TextPage> show(const rt::String& content) {
        auto body = rt::make<TextPage>();
        area->addChild(body);
        body->setUp(page(content));
        return body;
    }

    rt::Player player;
    std::shared_ptr<rt::Sprite> area;
};

TEST(TextPageDocument, ReplacesMarkersAndLineBreaksInOrder) {
    struct Case {
        const char16_t* content;
        const char16_t* body;
    };
    // Markers are replaced left to right, with each "[[" becoming "<" and each "]]" becoming ">",
    // so "[[[x]]]" gives "<[x>]". Every "\n" or "\r" becomes its own "<br>", so "\r\n" gives two.
    // Other characters, "<" and "&" among them, pass through unescaped.
    for (const Case& c : {
             Case{u"", u""},
             Case{u"متن [[b]]پررنگ[[/b]] و ساده", u"متن <b>پررنگ</b> و ساده"},
             Case{u"سطر یک[[br]]سطر دو", u"سطر یک<br>سطر دو"},
             Case{u"a\nb", u"a<br>b"},
             Case{u"a\rb", u"a<br>b"},
             Case{u"a\r\nb", u"a<br><br>b"},
             Case{u"a\n\rb", u"a<br><br>b"},
             Case{u"[[[x]]]", u"<[x>]"},
             Case{u"[[[[", u"<<"},
             Case{u"]]]]]", u">>]"},
             Case{u"1 < 2 & 3", u"1 < 2 & 3"},
             Case{u"[ [x] ]", u"[ [x] ]"},
         }) {
        EXPECT_EQ(TextPage::htmlDocument(c.content, false), document(u"20", c.body)) << rt::toUtf8(c.content);
    }
    // true selects the 30 px font; false selects 20 px.
    EXPECT_EQ(TextPage::htmlDocument(u"x", true), document(u"30", u"x"));
}

TEST_F(TextPageTest, HidesThePlaceholderItFoundByName) {
    auto body = rt::make<TextPage>();
    // Construction finds the placeholder by name and hides it.
    ASSERT_TRUE(body->scrollMC);
    EXPECT_EQ(body->scrollMC.get(), body->getChildByName(u"scrollMC"));
    EXPECT_FALSE(body->scrollMC->visible());
    EXPECT_EQ(TextPage::webView(), nullptr);  // nothing made before the first set-up
}

TEST_F(TextPageTest, PhoneShowsTheDocumentOverThePlaceholderInStageSpace) {
    rt::TraceCapture cap;
    rt::String content = u"بخش [[b]]اول[[/b]]\r\nبخش دوم";
    auto body = show(content);
    // The trace holds the raw content, made printable, not the converted document.
    EXPECT_TRUE(cap.hasTrace("load content: " + rt::printable(rt::toUtf8(content))));
    auto& rec = recording();
    EXPECT_EQ(rec.document(), document(u"20", u"بخش <b>اول</b><br><br>بخش دوم"));
    EXPECT_EQ(rec.mimeType(), u"text/html");
    EXPECT_EQ(TextPage::webView()->stage(), &player.stage());
    ASSERT_TRUE(rec.viewPort());
    // Stage position = area offset + 0.5 × placeholder offset: x = 100 + 0.5·50 = 125, y = 20 +
    // 0.5·60 = 50; size = 0.5 × 300x200 = 150x100.
    EXPECT_EQ(*rec.viewPort(), rt::Rectangle(125, 50, 150, 100));
    EXPECT_TRUE(rec.showing());
}

TEST_F(TextPageTest, TabletGetsTheLargerFont) {
    rt::DeviceProfile::use(rt::DeviceProfile::tablet());
    show(u"متن");
    EXPECT_EQ(recording().document(), document(u"30", u"متن"));
}

TEST_F(TextPageTest, ViewPortIsTakenOnceAtSetUp) {
    auto body = show(u"x");
    area->setX(0);
    body->setY(300);
    player.tick(3);
    // Although the area and the page have moved, the viewport stays where setUp placed it.
    EXPECT_EQ(*recording().viewPort(), rt::Rectangle(125, 50, 150, 100));
}

// Counts how often the shared view is attached to a stage.
struct CountingBackend : rt::RecordingWebViewBackend {
    int attaches = 0;
    // Counts each attach so the test can check that the shared view is attached to the stage only
    // once.
    void attach(rt::Stage* s) override {
        ++attaches;
        RecordingWebViewBackend::attach(s);
    }
};

TEST_F(TextPageTest, TwoTextPagesInARowShareOneViewAndTheRemovalEmptiesIt) {
    auto backend = std::make_shared<CountingBackend>();
    int made = 0;
    // Every view made from now on gets this one backend, and `made` counts how many views were
    // built.
    rt::StageWebView::setBackendFactory([&] {
        ++made;
        return backend;
    });
    auto first = show(u"یک");
    auto view = TextPage::webView();

    area->removeChild(first.get());
    EXPECT_FALSE(backend->viewPort());
    EXPECT_FALSE(backend->showing());
    EXPECT_EQ(backend->stage(), &player.stage());  // kept for the next page

    auto second = rt::make<TextPage>();
    second->setX(-100);
    area->addChild(second);
    second->setUp(page(u"دو"));
    EXPECT_EQ(TextPage::webView(), view);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(backend->attaches, 1);
    EXPECT_EQ(backend->documents(), (std::vector<rt::String>{document(u"20", u"یک"), document(u"20", u"دو")}));
    ASSERT_EQ(backend->viewPorts().size(), 3u);
    // With the page at x = -100 inside the area: 100 + 0.5·(-100 + 50) = 75; y is unchanged at 50.
    EXPECT_EQ(*backend->viewPorts()[2], rt::Rectangle(75, 50, 150, 100));
    EXPECT_TRUE(backend->showing());
}

TEST_F(TextPageTest, ASymbolWithoutPlaceholderIsANullReference) {
    // Built without the art's symbol: there is no "scrollMC" to hide.
    rt::ArtBuilder::setLibrary(rt::SymbolLibrary());
    // With an empty library the page has no "scrollMC" child, and the constructor throws
    // TypeError.
    EXPECT_THROW(rt::make<TextPage>(), rt::TypeError);
}

}  // namespace
