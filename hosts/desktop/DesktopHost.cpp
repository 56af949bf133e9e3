// The window host: the book in a GTK window, sound on the device through SDL.
#include <gtk/gtk.h>

#include <cstdio>
#include "Vorel.h"
#include "hosts/Hosts.h"
#include "hosts/StateWatch.h"
#include "hosts/desktop/DesktopWindow.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SdlAudioSink.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"

int runDesktop(const Options& options) {
    if (!gtk_init_check(nullptr, nullptr)) return kNoDisplay;
    auto profile = rt::DeviceProfile::preset(options.device);
    if (!profile) profile = rt::DeviceProfile::desktop();
    rt::DeviceProfile::use(*profile);

    auto artPath = options.book / "art.xml";
    std::string error;
    auto art = rt::ArtFile::load(artPath, &error);
    if (!art) {
        std::fprintf(stderr, "vorel: cannot open the book's art %s: %s\n", artPath.string().c_str(), error.c_str());
        return 1;
    }
    rt::Runtime::setBookDir(options.book);
    rt::AudioEngine::instance().setSink(rt::SdlAudioSink::open());

    Vorel::registerArtClasses();
    int code = 0;
    {
        rt::Player player;
        player.useArt(std::move(*art));
        StateWatch watch(player);
        watch.setLogging(StateWatch::logRequested());
        desktop::DesktopWindow window(player, watch, options.book, *profile);
        try {
            player.startDocument();
        } catch (const rt::Error& e) {
            std::fprintf(stderr, "vorel: cannot build the book's document: %s\n", e.toString().c_str());
            rt::AudioEngine::instance().setSink(nullptr);
            return 1;
        }
        watch.start();
        code = window.run();
        // The window is gone; the sound stops before the program's objects go.
        rt::AudioEngine::instance().setSink(nullptr);
    }
    return code;
}
