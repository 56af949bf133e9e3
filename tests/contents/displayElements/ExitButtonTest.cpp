/*
 * Checks that `ExitButton` depends on the device profile. On a phone it is hidden, and a tap where
 * it sits records no exit code. On a desktop it is visible, and only a tap inside it calls the
 * exit handler once, leaving exit code 0. The profile is chosen before the button is placed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "contents/displayElements/ExitButton.h"
#include "platform/art/ArtFile.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/NativeApplication.h"

namespace {

using contents::displayElements::ExitButton;

const char* kExitButtonArt = R"(<?xml version="1.0"?>
<art width="1024" height="768" fps="24" document="Main">
  <symbol name="Main"/>
  <symbol name="ExitButton" class="ExitButton"><rect width="40" height="40" fill="#aa3333"/></symbol>
</art>)";

class ExitButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto art = rt::ArtFile::parse(kExitButtonArt, nullptr);
        ASSERT_TRUE(art);
        player.useArt(std::move(*art));
    }
    // The button's symbol is 40 by 40, so at (100, 100) it covers 100 to 140 on both axes. The tap
    // at (120, 120) lands inside it and the tap at (300, 300) misses it.
    std::shared_ptr<ExitButton> place() {
        auto b = rt::make<ExitButton>();
        b->setX(100);
        b->setY(100);
        player.stage().addChild(b);
        return b;
    }
    rt::Player player;
};

TEST_F(ExitButtonTest, OnAPhoneItIsHiddenAndInert) {
    rt::DeviceProfile::use(rt::DeviceProfile::phone());
    auto b = place();
    EXPECT_FALSE(b->visible());
    EXPECT_TRUE(b->buttonMode());
    player.tap(120, 120);
    EXPECT_FALSE(rt::NativeApplication::nativeApplication().exitCode());
}

TEST_F(ExitButtonTest, OnADesktopAClickExits) {
    rt::DeviceProfile::use(rt::DeviceProfile::desktop());
    auto b = place();
    EXPECT_TRUE(b->visible());
    int exits = 0;
    // The handler counts calls in place of a real exit, so the test process keeps running.
    rt::NativeApplication::nativeApplication().setExitHandler([&](int) { ++exits; });
    player.tap(300, 300);
    EXPECT_EQ(exits, 0);
    player.tap(120, 120);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(rt::NativeApplication::nativeApplication().exitCode(), 0);
}

}  // namespace
