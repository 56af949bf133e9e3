/*
 * Tests DevicePrefrence's device answers by installing a phone DeviceProfile with a chosen screen
 * size, density and system text. The tablet answer is worked out from the screen's size in inches,
 * pixels divided by dpi, and then kept. So the two threshold tests hold only when each is the
 * first to read it in its process. The threshold fields are static and are not reset here. The
 * system answers are found by searching the system text, except that itIsNotIOS turns iOS off from
 * then on.
 */
#include <gtest/gtest.h>

#include "DevicePrefrence.h"
#include "platform/system/DeviceProfile.h"

namespace {
// use installs p for the whole process, so every later DevicePrefrence call sees it.
void useScreen(double w, double h, double dpi, const char16_t* os = u"iPhone OS 7.1") {
    rt::DeviceProfile p = rt::DeviceProfile::phone();
    p.screenWidth = w;
    p.screenHeight = h;
    p.dpi = dpi;
    p.os = os;
    rt::DeviceProfile::use(p);
}
}  // namespace

// The tablet test is measured once per run, so each figure is a test of its own.
struct TabletCase {
    const char* name;
    double w, h, dpi;
    bool tablet;
};

void PrintTo(const TabletCase& c, std::ostream* os) {
    *os << c.name;
}

class DevicePrefrenceTablet : public ::testing::TestWithParam<TabletCase> {};

TEST_P(DevicePrefrenceTablet, ByThePhysicalSizeOfTheScreen) {
    const auto& c = GetParam();
    useScreen(c.w, c.h, c.dpi);
    EXPECT_EQ(DevicePrefrence::isTablet(), c.tablet);
}

// In inches, 500x400 at 100 dpi is 5 by 4 and counts as a tablet, while 499 wide is 4.99 and does
// not, so each minimum counts when met exactly. 768x1024 is a tablet at 132 dpi but not at 163,
// where the width is 4.7 inches. A density of 0 is answered as a tablet.
INSTANTIATE_TEST_SUITE_P(Figures, DevicePrefrenceTablet,
                         ::testing::Values(TabletCase{"phone_640x1136_at_326", 640, 1136, 326, false},
                                           TabletCase{"tablet_768x1024_at_132", 768, 1024, 132, true},
                                           TabletCase{"small_768x1024_at_163", 768, 1024, 163, false},
                                           TabletCase{"six_by_3_9_inches", 600, 390, 100, false},
                                           TabletCase{"exactly_5_by_4_inches", 500, 400, 100, true},
                                           TabletCase{"wide_but_short_4_99_inches", 499, 400, 100, false},
                                           TabletCase{"density_0_counts_as_a_tablet", 640, 1136, 0, true},
                                           TabletCase{"preset_phone", 1136, 640, 326, false},
                                           TabletCase{"preset_tablet", 2048, 1536, 264, true}),
                         [](const ::testing::TestParamInfo<TabletCase>& p) { return std::string(p.param.name); });

TEST(DevicePrefrence, TheTabletAnswerIsKeptForTheRun) {
    useScreen(640, 1136, 326);
    EXPECT_FALSE(DevicePrefrence::isTablet());
    useScreen(768, 1024, 132);
    // The thresholds and the screen change after the first read, yet the kept answer of false
    // stands.
    DevicePrefrence::tabletMinimomWidth = 1;
    DevicePrefrence::tabletMinimomHeight = 1;
    EXPECT_FALSE(DevicePrefrence::isTablet());
}

TEST(DevicePrefrence, ThresholdsChangedBeforeTheFirstReadCount) {
    useScreen(640, 1136, 326);
    DevicePrefrence::tabletMinimomWidth = 1.9;
    DevicePrefrence::tabletMinimomHeight = 3.4;
    // 640/326 is about 1.96 and 1136/326 about 3.48, which meet the lowered minima of 1.9 and 3.4.
    EXPECT_TRUE(DevicePrefrence::isTablet());
}

TEST(DevicePrefrence, OperatingSystemTexts) {
    struct Case {
        const char16_t* os;
        bool pc, android, ios;
    };
    // The search ignores case: WINDOWS XP is desktop. Linux counts as Android. An empty text is
    // none of the three.
    const Case cases[] = {
        {u"Mac OS 10.9", true, false, false},
        {u"Windows 7", true, false, false},
        {u"iPhone OS 7.1", false, false, true},
        {u"Linux 3.4", false, true, false},
        {u"WINDOWS XP", true, false, false},
        {u"", false, false, false},
        // "Darwin" holds "win": the plain search says desktop.
        {u"Darwin", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rt::toUtf8(c.os));
        useScreen(1, 1, 1, c.os);
        EXPECT_EQ(DevicePrefrence::isItPC(), c.pc);
        EXPECT_EQ(DevicePrefrence::isAndroid(), c.android);
        EXPECT_EQ(DevicePrefrence::isIOS(), c.ios);
    }
}

TEST(DevicePrefrence, NotIOSOnceToldSoOnEverySystem) {
    useScreen(1, 1, 1, u"iPhone OS 7.1");
    EXPECT_TRUE(DevicePrefrence::isIOS());
    // Once itIsNotIOS is called, isIOS stays false even after a new profile is installed.
    DevicePrefrence::itIsNotIOS();
    EXPECT_FALSE(DevicePrefrence::isIOS());
    useScreen(1, 1, 1, u"iPhone OS 8.0");
    EXPECT_FALSE(DevicePrefrence::isIOS());
    // The other answers still read the system at every call.
    EXPECT_FALSE(DevicePrefrence::isItPC());
    useScreen(1, 1, 1, u"Mac OS 10.9");
    EXPECT_TRUE(DevicePrefrence::isItPC());
}
