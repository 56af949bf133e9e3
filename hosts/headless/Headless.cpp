// The headless runner: the whole program on the virtual clock, no window, no sound device.
// With --snapshots it walks through the book and leaves a picture of each kind of screen;
// otherwise it runs a number of frames and can leave a picture of the end.
#include <cstdio>
#include "Vorel.h"
#include "hosts/Hosts.h"
#include "hosts/StateWatch.h"
#include "hosts/headless/SnapshotTour.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"

int runHeadless(const Options& options) {
    if (auto profile = rt::DeviceProfile::preset(options.device)) rt::DeviceProfile::use(*profile);
    auto artPath = options.book / "art.xml";
    std::string error;
    auto art = rt::ArtFile::load(artPath, &error);
    if (!art) {
        std::fprintf(stderr, "vorel: cannot open the book's art %s: %s\n", artPath.string().c_str(), error.c_str());
        return 1;
    }
    rt::Runtime::setBookDir(options.book);
    Vorel::registerArtClasses();
    rt::Player player;
    player.useArt(std::move(*art));
    StateWatch watch(player);
    watch.setLogging(StateWatch::logRequested());
    player.setRenderCallback([&watch] { watch.rendered(); });
    std::unique_ptr<SnapshotTour> tour;
    if (!options.snapshotDir.empty()) tour = std::make_unique<SnapshotTour>(player, watch, options.snapshotDir);
    try {
        player.startDocument();
    } catch (const rt::Error& e) {
        std::fprintf(stderr, "vorel: cannot build the book's document: %s\n", e.toString().c_str());
        return 1;
    }
    watch.start();

    int code = 0;
    if (tour) {
        std::string why;
        if (!tour->run(why)) {
            std::fprintf(stderr, "vorel: the snapshot walk stopped after %zu picture(s): %s\n", tour->written().size(),
                         why.c_str());
            code = 1;
        }
    } else {
        long frames = options.frames >= 0 ? options.frames : 240;
        player.tick(static_cast<int>(frames));
    }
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
