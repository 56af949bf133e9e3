#pragma once
#include <memory>

#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"

namespace multiMediaManager {

// The application window on desktop systems: a maximized full-screen window that comes back
// so whenever it is reactivated and that the Escape key does not leave; minimizing; exit.
class MultiMediaManager {
public:
    MultiMediaManager() = default;

    // Keeps the stage; on a desktop system maximizes the window into interactive full screen
    // and re-maximizes it at every activation after a deactivation. On every system the
    // Escape key on the stage has its default action (leaving full screen) prevented.
    static void setUpFullSvreenApp(rt::Stage* yourStage);
    // Ends the application with exit code 0; usable directly or as an event listener.
    static void closeApp();
    static void closeApp(rt::Event& e);
    // Minimizes the window once a stage is kept; usable directly or as an event listener.
    static void minimizeApp();
    static void minimizeApp(rt::Event& e);

    // Forgets the kept stage.
    static void resetStatics();

private:
    static void getReady(rt::Event& e);
    static void preventScape(rt::KeyboardEvent& e);
    static void maxit();
    static void maxit(rt::Event& e);
    // The kept stage while its player still has it, else null.
    static rt::Stage* keptStage() { return myStage.lock().get(); }

    // Held weakly: the stage belongs to its player and goes with it.
    static inline std::weak_ptr<rt::Stage> myStage;
};

}  // namespace multiMediaManager
