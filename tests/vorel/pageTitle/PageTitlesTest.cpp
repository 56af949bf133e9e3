// The title strip: the ribbon that closes, takes the new title on its first frame and opens
// again, and the title image stretched to its area.
#include <gtest/gtest.h>

#include "contents/Contents.h"
#include "platform/art/ArtFile.h"
#include "platform/core/BookFile.h"
#include "platform/core/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/text/TextField.h"
#include "tests/pageManager/PageArea.h"
#include "vorel/pageTitle/ImageTitle.h"
#include "vorel/pageTitle/PageTitles.h"
#include "vorel/pageTitle/TextTitle.h"

namespace {

using vorel::pageTitle::ImageTitle;
using vorel::pageTitle::TextTitle;

// سلام and ب 12 as the ribbon shows them: joined forms in visual order, the digits in their
// Extended Arabic-Indic forms.
const rt::String kTitleSalam = u"سلام";
const rt::String kSalamShown = u"\uFEE1\uFEFC\uFEB3";
const rt::String kBe12 = u"ب 12";
const rt::String kBe12Shown = u" \u06F1\u06F2\uFE8F";

class PageTitlesTest : public page_area_test::PageAreaTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start());
        ribbon = titles->title_mc;
        image = titles->image_mc;
        ASSERT_TRUE(ribbon && image && ribbon->title_txt);
        field = dynamic_cast<rt::TextField*>(ribbon->title_txt->getChildByName(u"title_txt"));
        ASSERT_TRUE(field);
    }
    std::vector<int> frames(int n) { return framesOf(*ribbon, n); }
    // The picture of the title now shown: the snapshot that stands in for the field. Held, so
    // that a later snapshot cannot take its address.
    std::shared_ptr<rt::DisplayObject> snapshot() const {
        auto* s = ribbon->title_txt->getChildByName(u"removeThis");
        return s ? s->sharedFromThis() : nullptr;
    }
    // Puts a title from the closed ribbon and lets it open fully.
    void openOn(const rt::String& title) {
        ribbon->setUp(title);
        player.tick(12);
        ASSERT_EQ(ribbon->currentFrame(), 12);
        ASSERT_EQ(field->text(), title == kTitleSalam ? kSalamShown : kBe12Shown);
    }
    // The image area's only picture, once a load has completed.
    rt::Bitmap* picture() const {
        return image->numChildren() == 1 ? dynamic_cast<rt::Bitmap*>(image->getChildAt(0)) : nullptr;
    }

    TextTitle* ribbon = nullptr;
    ImageTitle* image = nullptr;
    rt::TextField* field = nullptr;
};

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int f = from; from <= to ? f <= to : f >= to; from <= to ? ++f : --f) v.push_back(f);
    return v;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PageTitlesTest, AClosedRibbonPutsTheTitleInTheFirstTickThenOpens) {
    EXPECT_EQ(ribbon->currentFrame(), 1);
    EXPECT_EQ(snapshot(), nullptr);
    ribbon->setUp(kTitleSalam);
    EXPECT_EQ(field->text(), u"");  // nothing before the next frame
    EXPECT_EQ(frames(1), std::vector<int>{1});
    EXPECT_EQ(field->text(), kSalamShown);
    ASSERT_TRUE(snapshot());
    EXPECT_FALSE(field->visible());  // the snapshot shows it
    EXPECT_EQ(frames(12), concat(range(2, 12), {12}));
}

TEST_F(PageTitlesTest, ANewTitleClosesFrom12To1IsPutThereAndOpensTo12) {
    ASSERT_NO_FATAL_FAILURE(openOn(kTitleSalam));
    auto first = snapshot();
    ribbon->setUp(kBe12);
    // Frames 11 down to 2: still the old title.
    EXPECT_EQ(frames(10), range(11, 2));
    EXPECT_EQ(field->text(), kSalamShown);
    EXPECT_EQ(snapshot(), first);
    // Frame 1: the new title, in a new snapshot that replaces the old one.
    EXPECT_EQ(frames(1), std::vector<int>{1});
    EXPECT_EQ(field->text(), kBe12Shown);
    EXPECT_NE(snapshot(), first);
    EXPECT_EQ(ribbon->title_txt->numChildren(), 2);  // the hidden field and one snapshot
    EXPECT_EQ(frames(12), concat(range(2, 12), {12}));
}

TEST_F(PageTitlesTest, ReversalsHalfWayCloseFromWhereTheRibbonStands) {
    ASSERT_NO_FATAL_FAILURE(openOn(kTitleSalam));
    ribbon->setUp(kBe12);
    player.tick(11);  // closed, B put
    EXPECT_EQ(frames(5), range(2, 6));
    // Changed while half open: it closes from frame 6 and shows the newest title at frame 1.
    ribbon->setUp(kTitleSalam);
    EXPECT_EQ(frames(5), range(5, 1));
    EXPECT_EQ(field->text(), kSalamShown);
    EXPECT_EQ(frames(3), range(2, 4));
    // Closing toward a new title, then asked for the title it shows: it opens again from where
    // it stands without putting the title again.
    ribbon->setUp(kBe12);
    EXPECT_EQ(frames(2), range(3, 2));
    auto shown = snapshot();
    ribbon->setUp(kTitleSalam);
    EXPECT_EQ(frames(11), concat(range(3, 12), {12}));
    EXPECT_EQ(snapshot(), shown);
    EXPECT_EQ(field->text(), kSalamShown);
}

TEST_F(PageTitlesTest, TheShownTitleAgainLeavesTheRibbonOpenAndUntouched) {
    ASSERT_NO_FATAL_FAILURE(openOn(kTitleSalam));
    auto shown = snapshot();
    ribbon->setUp(kTitleSalam);
    EXPECT_EQ(frames(3), (std::vector<int>{12, 12, 12}));
    EXPECT_EQ(snapshot(), shown);
}

TEST_F(PageTitlesTest, NoTitleClosesTheRibbonAndKeepsTheOldSnapshotInside) {
    ASSERT_NO_FATAL_FAILURE(openOn(kTitleSalam));
    auto shown = snapshot();
    ribbon->setUp(u"");
    EXPECT_EQ(frames(13), concat(range(11, 1), {1, 1}));
    EXPECT_EQ(snapshot(), shown);
    // The same title afterwards is put again: the ribbon had forgotten it.
    ribbon->setUp(kTitleSalam);
    EXPECT_EQ(frames(1), std::vector<int>{1});
    EXPECT_NE(snapshot(), shown);
    EXPECT_EQ(frames(11), range(2, 12));
}

TEST_F(PageTitlesTest, SetUpLogsTheTypeAndTitleAndPassesTheImageAndTitleOn) {
    rt::TraceCapture cap;
    titles->setUp(contents::Contents::getPage(u"menuB"));
    EXPECT_EQ(cap.traces(), std::vector<std::string>{rt::toUtf8(u"page title is : menu " + kBe12)});
    player.tick();
    EXPECT_EQ(field->text(), kBe12Shown);
    ASSERT_TRUE(picture());
    EXPECT_EQ(image->shownImage(), u"tall.png");
}

TEST_F(PageTitlesTest, AnImageOfAnySizeIsStretchedToThePlaceholdersSize) {
    // The placeholder: 270 by 180.
    ASSERT_EQ(image->numChildren(), 1);
    ASSERT_EQ(image->width(), 270);
    for (const char16_t* url : {u"wide.png", u"tall.png"}) {
        SCOPED_TRACE(rt::toUtf8(url));
        image->setUp(url);
        EXPECT_EQ(image->numChildren(), 0);  // empty while loading
        player.tick();
        rt::Bitmap* shown = picture();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->bitmapData());
        EXPECT_EQ(shown->bitmapData()->width(), rt::String(url) == u"wide.png" ? 90 : 30);
        EXPECT_EQ(shown->width(), 270);
        EXPECT_EQ(shown->height(), 180);
        EXPECT_TRUE(shown->smoothing());
        EXPECT_EQ(image->shownImage(), url);
    }
}

TEST_F(PageTitlesTest, AnEmptyURLKeepsTheImageShown) {
    image->setUp(u"wide.png");
    player.tick();
    rt::Bitmap* shown = picture();
    ASSERT_TRUE(shown);
    image->setUp(u"");
    player.tick(3);
    EXPECT_EQ(picture(), shown);
    EXPECT_EQ(image->shownImage(), u"wide.png");
}

TEST_F(PageTitlesTest, AnImageThatDoesNotLoadLeavesTheAreaEmpty) {
    rt::TraceCapture cap;
    // In place of the placeholder, and in place of an image.
    for (const char16_t* before : {u"", u"wide.png"}) {
        SCOPED_TRACE(rt::toUtf8(before));
        image->setUp(before);
        player.tick();
        image->setUp(u"missing.png");
        EXPECT_EQ(image->numChildren(), 0);
        player.tick(3);
        EXPECT_EQ(image->numChildren(), 0);
        EXPECT_EQ(image->width(), 0);  // nothing drawn
    }
    EXPECT_TRUE(cap.traces().empty());  // dropped without a message
    EXPECT_EQ(image->shownImage(), u"wide.png");
}

// The bundled book's title image: its placeholder goes with the first load, also when that
// load fails.
TEST(BundledTitleImage, ThePlaceholderLeavesWithTheFirstLoad) {
    rt::Player player;
    std::string err;
    auto art = rt::ArtFile::load(
        rt::BookFile::openIn(std::filesystem::path(VOREL_SOURCE_DIR) / "assets", "art.xml", rt::BookFile::Kind::Art),
        &err);
    ASSERT_TRUE(art) << err;
    player.useArt(std::move(*art));
    rt::Runtime::setBookDir(page_area_test::bookDir());
    auto image = rt::make<ImageTitle>();
    ASSERT_EQ(image->width(), 270);
    ASSERT_EQ(image->height(), 180);
    image->setUp(u"missing.png");
    player.tick(2);
    EXPECT_EQ(image->width(), 0);
}

TEST_F(PageTitlesTest, OfTwoLoadsInQuickSuccessionOnlyTheNewerShows) {
    image->setUp(u"wide.png");
    image->setUp(u"tall.png");
    for (int i = 0; i < 3; ++i) {
        player.tick();
        for (int c = 0; c < image->numChildren(); ++c) {
            auto* b = dynamic_cast<rt::Bitmap*>(image->getChildAt(c));
            ASSERT_TRUE(b && b->bitmapData());
            EXPECT_EQ(b->bitmapData()->width(), 30) << "the first image showed";
        }
    }
    ASSERT_TRUE(picture());
    EXPECT_EQ(picture()->width(), 270);
    EXPECT_EQ(picture()->height(), 180);
    EXPECT_EQ(image->shownImage(), u"tall.png");
}

}  // namespace
