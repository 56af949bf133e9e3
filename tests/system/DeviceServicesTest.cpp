/*
 * Checks the device services of the runtime against a chosen device: presets read back through
 * Capabilities, a Player's stage size following the profile, Multitouch modes and the
 * touch-to-mouse mapping, NativeWindow host callbacks and focus events, and how
 * NativeApplication::exit reaches a Player. DeviceProfile::use and Multitouch::setInputMode change
 * global state that later checks in the same test depend on. ServiceLog records the events each
 * test listens for.
 */
#include <gtest/gtest.h>

#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"
#include "platform/player/Player.h"
#include "platform/system/Capabilities.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/NativeApplication.h"
#include "platform/system/NativeWindow.h"
#include "platform/text/TLFTextField.h"

namespace {

// Records each event's type as UTF-8, so one vector shows how touch and mouse events interleave.
struct ServiceLog : rt::Trackable {
    std::vector<std::string> lines;
    void on(rt::Event& e) {
        std::string line = rt::toUtf8(e.type());
        // The cast gives null for anything but a TouchEvent, so mouse and window events log only
        // their type ("mouseDown"), while touch events add the point id ("touchBegin 1").
        if (auto* t = dynamic_cast<rt::TouchEvent*>(&e)) line += " " + std::to_string(t->touchPointID);
        lines.push_back(line);
    }
};

}  // namespace

TEST(DeviceProfile, PresetsAnswerThroughCapabilities) {
    struct Case {
        const char* name;
        double w, h, dpi;
        const char16_t* os;
    };
    // Each case names a preset and the resolution, DPI and OS string that Capabilities must report
    // once it is in use.
    const Case cases[] = {
        {"phone", 1136, 640, 326, u"iPhone OS 7.1"},
        {"tablet", 2048, 1536, 264, u"iPhone OS 7.1"},
        {"desktop", 1920, 1080, 96, u"Windows 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = rt::DeviceProfile::preset(c.name);
        ASSERT_TRUE(p);
        // The preset becomes the current device for the whole process, not only for this loop.
        rt::DeviceProfile::use(*p);
        EXPECT_EQ(rt::Capabilities::screenResolutionX(), c.w);
        EXPECT_EQ(rt::Capabilities::screenResolutionY(), c.h);
        EXPECT_EQ(rt::Capabilities::screenDPI(), c.dpi);
        EXPECT_EQ(rt::Capabilities::os(), rt::String(c.os));
    }
    // An unknown name gives an empty result, which tests false.
    EXPECT_FALSE(rt::DeviceProfile::preset("watch"));
}

TEST(DeviceProfile, ThePhoneUntilAHostChoosesAndTheStageFollowsTheChoice) {
    // Until a profile is chosen, Capabilities answers for the phone, and a Player's stage keeps
    // its own 1024-wide screen.
    EXPECT_FALSE(rt::DeviceProfile::chosen());
    EXPECT_EQ(rt::Capabilities::os(), u"iPhone OS 7.1");
    {
        // An unchosen device leaves the stage's own screen alone.
        rt::Player player;
        EXPECT_EQ(player.stage().fullScreenWidth(), 1024);
        // Choosing a device while the Player already exists still resizes its stage.
        rt::DeviceProfile::use(rt::DeviceProfile::tablet());
        EXPECT_EQ(player.stage().fullScreenWidth(), 2048);
        EXPECT_EQ(player.stage().fullScreenHeight(), 1536);
    }
    // A modified copy of the phone preset; a Player made after use takes its stage size from it,
    // and Capabilities reports the same width.
    rt::DeviceProfile custom = rt::DeviceProfile::phone();
    custom.screenWidth = 2436;
    custom.screenHeight = 1125;
    rt::DeviceProfile::use(custom);
    rt::Player later;
    EXPECT_EQ(later.stage().fullScreenWidth(), 2436);
    EXPECT_EQ(later.stage().fullScreenHeight(), 1125);
    EXPECT_EQ(rt::Capabilities::screenResolutionX(), 2436);
}

TEST(Multitouch, InputModeAndSupportComeFromTheDevice) {
    EXPECT_EQ(rt::Multitouch::inputMode(), rt::MultitouchInputMode::GESTURE);
    rt::Multitouch::setInputMode(rt::MultitouchInputMode::TOUCH_POINT);
    EXPECT_EQ(rt::Multitouch::inputMode(), u"touchPoint");
    // An unknown mode string throws ArgumentError and leaves the previous mode in place.
    EXPECT_THROW(rt::Multitouch::setInputMode(u"fingers"), rt::ArgumentError);
    EXPECT_EQ(rt::Multitouch::inputMode(), u"touchPoint");
    EXPECT_TRUE(rt::Multitouch::supportsTouchEvents());
    EXPECT_TRUE(rt::Multitouch::supportsGestureEvents());
    // With both flags off, the support queries answer false and maxTouchPoints is 0.
    rt::DeviceProfile flat = rt::DeviceProfile::desktop();
    flat.touchEvents = false;
    flat.gestureEvents = false;
    rt::DeviceProfile::use(flat);
    EXPECT_FALSE(rt::Multitouch::supportsTouchEvents());
    EXPECT_FALSE(rt::Multitouch::supportsGestureEvents());
    EXPECT_EQ(rt::Multitouch::maxTouchPoints(), 0);
}

TEST(Multitouch, TouchEventsOnlyInTouchPointModeAndThePrimaryFingerAlwaysMakesMouseEvents) {
    rt::Player player;
    ServiceLog log;
    auto& stage = player.stage();
    for (const auto* type : {&rt::TouchEvent::TOUCH_BEGIN, &rt::TouchEvent::TOUCH_MOVE, &rt::TouchEvent::TOUCH_END,
                             &rt::MouseEvent::MOUSE_DOWN, &rt::MouseEvent::MOUSE_UP})
        stage.addEventListener(*type, &log, &ServiceLog::on);

    // In the default gesture mode no touch events are sent: only the first finger down makes
    // mouseDown and mouseUp, and the second finger makes nothing.
    player.touchBegin(1, 10, 10);
    player.touchBegin(2, 50, 50);
    player.touchEnd(2, 50, 50);
    player.touchEnd(1, 10, 10);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseDown", "mouseUp"}));

    log.lines.clear();
    // In touchPoint mode each finger sends touch events with its id, and the primary finger's
    // mouse event follows its touch event at once; the second finger makes no mouse events.
    rt::Multitouch::setInputMode(rt::MultitouchInputMode::TOUCH_POINT);
    player.touchBegin(1, 10, 10);
    player.touchBegin(2, 50, 50);
    player.touchMove(2, 60, 60);
    player.touchEnd(1, 10, 10);
    player.touchEnd(2, 60, 60);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"touchBegin 1", "mouseDown", "touchBegin 2", "touchMove 2",
                                                   "touchEnd 1", "mouseUp", "touchEnd 2"}));
}

TEST(NativeWindow, HostCallbacksStateAndFocusEvents) {
    rt::NativeWindow window;
    std::vector<std::string> host;
    // The host callbacks are for maximize, minimize, bring-to-front and restore; activate calls
    // the front callback and puts the state back to normal.
    window.setHost({[&] { host.push_back("max"); }, [&] { host.push_back("min"); }, [&] { host.push_back("restore"); },
                    [&] { host.push_back("front"); }});
    ServiceLog log;
    window.addEventListener(rt::Event::ACTIVATE, &log, &ServiceLog::on);
    window.addEventListener(rt::Event::DEACTIVATE, &log, &ServiceLog::on);
    EXPECT_EQ(window.displayState(), rt::NativeWindowDisplayState::NORMAL);
    window.maximize();
    EXPECT_EQ(window.displayState(), u"maximized");
    window.minimize();
    EXPECT_EQ(window.displayState(), u"minimized");
    // Only deactivated and activate dispatch events here; maximize and minimize change the state
    // without one.
    window.deactivated();
    EXPECT_FALSE(window.active());
    window.activate();
    EXPECT_TRUE(window.active());
    EXPECT_EQ(window.displayState(), u"normal");
    window.restore();
    EXPECT_EQ(host, (std::vector<std::string>{"max", "min", "front", "restore"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"deactivate", "activate"}));

    // Without a host the window keeps its state only.
    rt::NativeWindow bare;
    bare.maximize();
    EXPECT_EQ(bare.displayState(), u"maximized");
}

TEST(NativeApplicationExit, EndsThePlayersTicksWithTheCode) {
    rt::Player player;
    int ticks = 0;
    auto* app = &rt::NativeApplication::nativeApplication();
    struct Counter : rt::Trackable {
        int* n;
        void on(rt::Event&) { ++*n; }
    } counter;
    counter.n = &ticks;
    player.stage().addEventListener(rt::Event::ENTER_FRAME, &counter, &Counter::on);
    // Two ticks make two ENTER_FRAME events; after exit, neither tick nor advance sends any more.
    player.tick(2);
    app->exit(4);
    EXPECT_EQ(player.exitCode(), 4);
    player.tick(5);
    player.advance(1000);
    EXPECT_EQ(ticks, 2);
    // The first code stands.
    app->exit(0);
    EXPECT_EQ(player.exitCode(), 4);
}

TEST(NativeApplicationExit, AHostsOwnHandlerIsKept) {
    std::vector<int> seen;
    // The handler replaces the default exit path, so the Player records the code only because the
    // handler itself calls requestExit; it is reset to nullptr at the end.
    rt::NativeApplication::nativeApplication().setExitHandler([&](int code) {
        seen.push_back(code);
        if (auto* p = rt::Player::current()) p->requestExit(code);
    });
    rt::Player player;
    rt::NativeApplication::nativeApplication().exit(0);
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_EQ(player.exitCode(), 0);
    rt::NativeApplication::nativeApplication().setExitHandler(nullptr);
}

TEST(TLFTextField, IsADisplayObjectType) {
    // A TLFTextField answers as interactive but not as a container.
    auto field = rt::make<rt::TLFTextField>();
    EXPECT_TRUE(field->isInteractive());
    EXPECT_FALSE(field->isContainer());
}
