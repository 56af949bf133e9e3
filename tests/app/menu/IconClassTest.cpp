/*
 * Checks an icon built from a link: it loads the link's image off the main thread, shows it
 * centred as its first child, reports once through its callback, and on a tap sends a page-change
 * request that reaches its container. Loads land only while the book's player ticks, so tests tick
 * or settle before looking.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "IconBook.h"
#include "app/events/PageEvent.h"
#include "app/menu/IconClass.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"

namespace {

using app::events::PageEvent;
using app::menu::IconClass;
using icontest::IconBook;

class IconClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder = rt::make<rt::Sprite>();
        holder->setX(200);
        holder->setY(200);
        book.player.stage().addChild(holder);
        // Records the link carried by each PAGE_CHANGED event reaching the holder, so a test can
        // check which icon's link a tap asked for.
        holder->addListener(PageEvent::PAGE_CHANGED, rt::ListenerKey{this, "request"}, {},
                            [this](rt::Event& e) { requests.push_back(dynamic_cast<PageEvent&>(e).linkData); });
    }
    // Null while the image has not arrived or never will, since the icon gains its bitmap child
    // only on a successful load.
    rt::Bitmap* shown(IconClass& icon) {
        return icon.numChildren() ? dynamic_cast<rt::Bitmap*>(icon.getChildAt(0)) : nullptr;
    }

    IconBook book;
    std::shared_ptr<rt::Sprite> holder;
    std::vector<std::shared_ptr<contents::LinkData>> requests;
};

TEST_F(IconClassTest, ShowsItsImageCentredAndSmoothedThenReports) {
    book.image("a.png", 60, 30);
    int reports = 0;
    auto link = IconBook::link("a", "a.png");
    auto icon = rt::make<IconClass>(link, [&] { ++reports; });
    EXPECT_EQ(icon->numChildren(), 0);
    ASSERT_TRUE(book.tickUntil([&] { return reports > 0; }));
    // Extra ticks give a second report its chance; the count must still be one.
    book.settle(5);
    EXPECT_EQ(reports, 1);
    rt::Bitmap* bmp = shown(*icon);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bitmapData()->width(), 60);
    // Centred on the icon's origin: half of 60 and half of 30, negated.
    EXPECT_EQ(bmp->x(), -30);
    EXPECT_EQ(bmp->y(), -15);
    EXPECT_TRUE(bmp->smoothing());
    EXPECT_EQ(bmp->pixelSnapping(), u"auto");
    EXPECT_TRUE(icon->buttonMode());
    EXPECT_FALSE(icon->mouseChildren());
}

TEST_F(IconClassTest, AClickRequestsTheLinksPageAndRecordsTheStep) {
    book.image("a.png", 40, 40);
    auto link = IconBook::link("a", "a.png", -1);
    bool loaded = false;
    auto icon = rt::make<IconClass>(link, [&] { loaded = true; });
    holder->addChild(icon);
    ASSERT_TRUE(book.tickUntil([&] { return loaded; }));
    // The 40 by 40 image spans 180 to 220 on both axes around the holder's (200, 200), so (215,
    // 185) falls inside it.
    book.player.tap(200 + 15, 200 - 15);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], link);
    EXPECT_EQ(PageEvent::history->back(), link);
    EXPECT_EQ(PageEvent::history->size(), 2u);  // appended after home
}

TEST_F(IconClassTest, ACopySharesImageAndLinkButReportsNoLoad) {
    book.image("a.png", 40, 20);
    int reports = 0;
    auto link = IconBook::link("a", "a.png");
    auto icon = rt::make<IconClass>(link, [&] { ++reports; });
    EXPECT_THROW(icon->clone(), rt::TypeError);  // nothing to copy before the image arrives
    ASSERT_TRUE(book.tickUntil([&] { return reports > 0; }));

    auto copy = icon->clone();
    book.settle(5);
    // The copy takes its image from the original, so no load runs and the callback is not called
    // again.
    EXPECT_EQ(reports, 1);
    ASSERT_NE(shown(*copy), nullptr);
    EXPECT_EQ(shown(*copy)->bitmapData(), shown(*icon)->bitmapData());
    EXPECT_EQ(shown(*copy)->x(), -20);
    EXPECT_EQ(shown(*copy)->y(), -10);

    copy->setX(100);
    holder->addChild(copy);
    // Only the copy is in the holder; at x 100 its centre is stage (300, 200), and its request
    // carries the original's link.
    book.player.tap(300, 200);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], link);
}

TEST_F(IconClassTest, AnIconThatCannotLoadNeverReports) {
    book.text("notimage.png", "plain text, not a picture");
    int reports = 0;
    auto missing = rt::make<IconClass>(IconBook::link("m", "missing.png"), [&] { ++reports; });
    auto wrong = rt::make<IconClass>(IconBook::link("w", "notimage.png"), [&] { ++reports; });
    book.settle();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(missing->numChildren(), 0);
    EXPECT_EQ(wrong->numChildren(), 0);
}

TEST_F(IconClassTest, WithoutALinkNothingIsLoaded) {
    auto blank = rt::make<IconClass>();
    book.settle(3);
    EXPECT_EQ(blank->numChildren(), 0);
    EXPECT_FALSE(blank->buttonMode());
    auto noUrl = IconBook::link("x", "");
    noUrl->iconURL.reset();
    // Without an icon URL the constructor throws instead of building an icon with nothing to load.
    EXPECT_THROW(rt::make<IconClass>(noUrl), rt::TypeError);
}

}  // namespace
