/*
 * Checks the background's ready event: its type string, that it bubbles and cannot be canceled,
 * and that a listener still receives a bubbling AppEvents on every dispatch.
 */
#include <gtest/gtest.h>

#include "app/events/AppEvents.h"
#include "platform/events/EventDispatcher.h"

using app::events::AppEvents;

TEST(AppEvents, ReadyEventBubblesAndIsNotCancelable) {
    EXPECT_EQ(AppEvents::MAIN_ANIM_READY, u"mainAnimationIsReady");
    AppEvents e(AppEvents::MAIN_ANIM_READY);
    EXPECT_EQ(e.type(), u"mainAnimationIsReady");
    EXPECT_TRUE(e.bubbles());
    EXPECT_FALSE(e.cancelable());
}

TEST(AppEvents, RedispatchedCopyIsStillAnAppEvents) {
    rt::EventDispatcher source;
    int heard = 0;
    source.addListener(AppEvents::MAIN_ANIM_READY, rt::ListenerKey{nullptr, "ready"}, {}, [&](rt::Event& ev) {
        if (dynamic_cast<AppEvents*>(&ev) && ev.bubbles()) ++heard;
    });
    AppEvents e(AppEvents::MAIN_ANIM_READY);
    source.dispatchEvent(e);
    // A repeat dispatch of the same event object must reach the listener too, so heard ends at 2.
    source.dispatchEvent(e);
    EXPECT_EQ(heard, 2);
}
