/*
 * Tests for MultiMediaManager's static calls, run against a player whose stage is tied to a native
 * window. The host's first two window callbacks append "max" and "min" to a list, so each test
 * checks which window requests reached the host and in what order, along with the window's and the
 * stage's display states. A desktop profile is expected to maximize into interactive full screen,
 * and to do so again on each activation after a deactivation. A phone profile leaves both states
 * alone and only installs the escape-key guard.
 */
#include <gtest/gtest.h>

#include "multiMediaManager/MultiMediaManager.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/NativeApplication.h"
#include "platform/system/NativeWindow.h"

using multiMediaManager::MultiMediaManager;

namespace {

// useDevice must run before setUpFullSvreenApp, since only there does the stage get its native
// window and the host its callbacks.
struct Window : ::testing::Test {
    void useDevice(const rt::DeviceProfile& p) {
        rt::DeviceProfile::use(p);
        player.stage().setNativeWindow(&window);
        // Only the first two host entries record anything; the last two are left null.
        window.setHost({[this] { host.push_back("max"); }, [this] { host.push_back("min"); }, nullptr, nullptr});
    }
    // A key press on the stage, as the host sends it: cancelable, so the default can be stopped.
    bool keyDown(uint32_t charCode) {
        rt::KeyboardEvent e(rt::KeyboardEvent::KEY_DOWN, true, true, charCode, charCode);
        // The tests read a false result as a listener having prevented the default, which is how
        // the escape guard shows.
        return player.stage().dispatchEvent(e);
    }
    rt::Player player;
    rt::NativeWindow window;
    std::vector<std::string> host;
};

}  // namespace

TEST_F(Window, OnADesktopTheWindowIsMaximizedIntoInteractiveFullScreen) {
    useDevice(rt::DeviceProfile::desktop());
    MultiMediaManager::setUpFullSvreenApp(&player.stage());
    EXPECT_EQ(host, std::vector<std::string>{"max"});
    EXPECT_EQ(window.displayState(), rt::NativeWindowDisplayState::MAXIMIZED);
    EXPECT_EQ(player.stage().displayState(), rt::StageDisplayState::FULL_SCREEN_INTERACTIVE);
}

TEST_F(Window, AfterADeactivationEveryActivationMaximizesAgainWithOneListener) {
    useDevice(rt::DeviceProfile::desktop());
    MultiMediaManager::setUpFullSvreenApp(&player.stage());
    // Activation before any deactivation does nothing yet.
    window.activated();
    EXPECT_EQ(host.size(), 1u);
    player.stage().setDisplayState(rt::StageDisplayState::NORMAL);
    window.restore();
    // A second deactivation must not add a second activate listener, as the count checked next
    // shows.
    window.deactivated();
    window.deactivated();
    EXPECT_EQ(window.listenerCount(rt::Event::ACTIVATE), 1u);
    window.activated();
    EXPECT_EQ(host, (std::vector<std::string>{"max", "max"}));
    EXPECT_EQ(window.displayState(), rt::NativeWindowDisplayState::MAXIMIZED);
    EXPECT_EQ(player.stage().displayState(), rt::StageDisplayState::FULL_SCREEN_INTERACTIVE);
    // Minimizing while full screen reaches the host as "min"; the activation after it maximizes
    // again.
    window.minimize();
    window.activated();
    EXPECT_EQ(host, (std::vector<std::string>{"max", "max", "min", "max"}));
}

TEST_F(Window, OnIOSOnlyTheStageAndTheEscapeGuard) {
    useDevice(rt::DeviceProfile::phone());
    MultiMediaManager::setUpFullSvreenApp(&player.stage());
    EXPECT_TRUE(host.empty());
    EXPECT_EQ(window.displayState(), rt::NativeWindowDisplayState::NORMAL);
    EXPECT_EQ(player.stage().displayState(), rt::StageDisplayState::NORMAL);
    EXPECT_FALSE(window.hasEventListener(rt::Event::DEACTIVATE));
    EXPECT_FALSE(keyDown(27));
}

TEST_F(Window, EscapeHasItsDefaultPreventedAndOtherKeysPass) {
    useDevice(rt::DeviceProfile::desktop());
    // Before setUpFullSvreenApp nothing guards escape, so the press is not prevented.
    EXPECT_TRUE(keyDown(27));
    MultiMediaManager::setUpFullSvreenApp(&player.stage());
    EXPECT_FALSE(keyDown(27));
    EXPECT_TRUE(keyDown(13));
    EXPECT_TRUE(keyDown('a'));
}

TEST_F(Window, MinimizeNeedsTheStage) {
    useDevice(rt::DeviceProfile::desktop());
    // With no stage set up yet, minimizeApp sends nothing to the host.
    MultiMediaManager::minimizeApp();
    EXPECT_TRUE(host.empty());
    MultiMediaManager::setUpFullSvreenApp(&player.stage());
    rt::Event click(u"click");
    MultiMediaManager::minimizeApp(click);
    EXPECT_EQ(host, (std::vector<std::string>{"max", "min"}));
    EXPECT_EQ(window.displayState(), rt::NativeWindowDisplayState::MINIMIZED);
}

TEST_F(Window, CloseAppExitsWithCodeZeroWithOrWithoutAnEvent) {
    MultiMediaManager::closeApp();
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_EQ(rt::NativeApplication::nativeApplication().exitCode(), 0);
}

TEST_F(Window, CloseAppAsAClickListener) {
    auto button = rt::make<rt::Sprite>();
    button->graphics().beginFill(0);
    button->graphics().drawRect(0, 0, 50, 20);
    player.stage().addChild(button);
    // The cast picks the closeApp overload that takes an event, so that it fits a listener.
    button->addEventListener(rt::MouseEvent::CLICK, static_cast<void (*)(rt::Event&)>(&MultiMediaManager::closeApp));
    player.tap(10, 10);
    EXPECT_EQ(player.exitCode(), 0);
}

// In the death-test child, the std::exit(7) after closeApp is reached only if closeApp does not
// end the process itself. Exit code 0 therefore shows that closeApp ended it through the handler
// with code zero.
TEST(MultiMediaManagerExit, TheProcessEndsWithCodeZeroThroughTheHostsHandler) {
    EXPECT_EXIT(
        {
            rt::Player player;
            // A host closes its window and audio, then ends the process with the code.
            rt::NativeApplication::nativeApplication().setExitHandler([](int code) { std::exit(code); });
            MultiMediaManager::closeApp();
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}
