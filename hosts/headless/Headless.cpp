// The headless runner: the whole program on the virtual clock, no window, no sound device.
#include <cstdio>
#include "hosts/Options.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/player/Player.h"

int runHeadless(const Options& options) {
    auto artPath = options.book / "art.xml";
    std::string error;
    auto art = rt::ArtFile::load(artPath, &error);
    if (!art) {
        std::fprintf(stderr, "vorel: cannot open the book's art %s: %s\n", artPath.string().c_str(), error.c_str());
        return 1;
    }
    rt::Runtime::setBookDir(options.book);
    rt::Player player;
    player.useArt(std::move(*art));
    try {
        player.startDocument();
    } catch (const rt::Error& e) {
        std::fprintf(stderr, "vorel: cannot build the book's document: %s\n", e.toString().c_str());
        return 1;
    }
    long frames = options.frames >= 0 ? options.frames : 240;
    player.tick(static_cast<int>(frames));
    std::fprintf(stderr, "vorel: ran %lld frames headless (%.0f ms on the virtual clock)\n", player.frameCount(),
                 player.now());
    return 0;
}
