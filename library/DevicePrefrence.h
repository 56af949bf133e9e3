#pragma once

// Questions about the device: a tablet by the physical size of its screen, and which kind of
// operating system runs the program.
class DevicePrefrence {
public:
    DevicePrefrence() = default;

    // Whether the screen is at least tabletMinimomWidth by tabletMinimomHeight inches. Measured
    // once, at the first call; later calls give the same answer.
    static bool isTablet();
    // A desktop system: the operating system's text contains "win" or "mac" (any case).
    static bool isItPC();
    // The operating system's text contains "lin" (any case).
    static bool isAndroid();
    // The operating system's text contains "iph" (any case), unless itIsNotIOS was called.
    static bool isIOS();
    // From now on isIOS answers false.
    static void itIsNotIOS();
    // Back to the thresholds and answers of a fresh start (the screen is measured again).
    static void resetStatics();

    // Smallest screen of a tablet, in inches.
    static inline double tabletMinimomWidth = 5;
    static inline double tabletMinimomHeight = 4;

private:
    static inline bool fake_not_ios = false;
    static inline bool fake_its_not_tablet = false;
    // -1 not measured yet, 0 not a tablet, 1 a tablet.
    static inline int bigScreen = -1;
};
