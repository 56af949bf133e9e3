// The headless runner: the whole program on the virtual clock, no window, no sound device.
// With --snapshots it walks through the book and leaves a picture of each kind of screen;
// otherwise it runs a number of frames and can leave a picture of the end.
#include <cstdio>

#include "OpenBook.h"
#include "hosts/Hosts.h"
#include "hosts/StateWatch.h"
#include "hosts/headless/SnapshotTour.h"
#include "platform/core/Runtime.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"

int runHeadless(const Options& options) {
    if (auto profile = rt::DeviceProfile::preset(options.device)) rt::DeviceProfile::use(*profile);
    rt::Player player;
    StateWatch watch(player);
    watch.setLogging(StateWatch::logRequested());
    std::unique_ptr<SnapshotTour> tour;
    if (!options.snapshotDir.empty()) tour = std::make_unique<SnapshotTour>(player, watch, options.snapshotDir);
    // A book that cannot be shown ends the run, with the diagnostic line that said why.
    OpenBook book(player, options.book);
    if (!book.document()) return 1;
    watch.start();
    int stopOnError = rt::Runtime::addTickHook([&](double) {
        if (book.error()) player.requestExit(1);
    });

    int code = 0;
    if (tour) {
        std::string why;
        if (!tour->run(why) && !book.error()) {
            std::fprintf(stderr, "vorel: the snapshot walk stopped after %zu picture(s): %s\n", tour->written().size(),
                         rt::printable(why).c_str());
            code = 1;
        }
    } else {
        long frames = options.frames >= 0 ? options.frames : 240;
        player.tick(static_cast<int>(frames));
    }
    rt::Runtime::removeTickHook(stopOnError);
    if (book.error()) return 1;
    if (!options.snapshot.empty()) {
        std::string why;
        if (SnapshotTour::writePicture(player, options.snapshot, why)) {
            std::fprintf(stderr, "vorel: wrote %s\n", options.snapshot.c_str());
        } else {
            std::fprintf(stderr, "vorel: cannot write %s: %s\n", options.snapshot.c_str(), why.c_str());
            code = 1;
        }
    }
    std::fprintf(stderr, "vorel: ran %lld frames headless (%.0f ms on the virtual clock)\n", player.frameCount(),
                 player.now());
    if (player.exitCode()) return *player.exitCode();
    return code;
}
