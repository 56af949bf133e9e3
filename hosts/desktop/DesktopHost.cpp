// The window host: the book in a GTK window, sound on the device through SDL.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "OpenBook.h"
#include "hosts/Hosts.h"
#include "hosts/StateWatch.h"
#include "hosts/desktop/DesktopWindow.h"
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
    rt::AudioEngine::instance().setSink(rt::SdlAudioSink::open());

    int code = 0;
    {
        rt::Player player;
        StateWatch watch(player);
        watch.setLogging(StateWatch::logRequested());
        desktop::DesktopWindow window(player, watch, options.book, *profile);
        OpenBook book(player, options.book);
        if (book.document()) watch.start();
        // A book that cannot be shown is explained in the window, whichever file is at fault and
        // whenever that is found out.
        bool told = false;
        int tell = rt::Runtime::addTickHook([&](double) {
            if (told) return;
            if (auto why = book.error()) {
                told = true;
                window.showError(*why);
            }
        });
        code = window.run();
        rt::Runtime::removeTickHook(tell);
        // The window is gone; the sound stops before the program's objects go.
        rt::AudioEngine::instance().setSink(nullptr);
    }
    // The reader closed the window, so the program ends now: a book's file still being read in
    // the background (a large one on a slow disk) is not waited for at exit, since its result has
    // nowhere to go. Nothing is kept at exit; what the program keeps it writes as it goes.
    std::fflush(nullptr);
    std::_Exit(code);
}
