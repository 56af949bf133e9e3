/*
 * Keeps the stage weakly and hangs static listeners on it and on its native window. On a desktop
 * system setUpFullSvreenApp maximizes the window at once. After that, each deactivation makes
 * getReady register maxit for the next activation, and key presses on the stage reach
 * preventScape. Every stage access except minimizeApp's goes through rt::checked, which turns a
 * stage or window that is gone into an error; minimizeApp tests for null itself.
 */
#include "multiMediaManager/MultiMediaManager.h"

#include "DevicePrefrence.h"
#include "platform/core/Errors.h"
#include "platform/system/NativeApplication.h"
#include "platform/system/NativeWindow.h"

namespace multiMediaManager {

void MultiMediaManager::setUpFullSvreenApp(rt::Stage* yourStage) {
    // A null argument empties the kept stage, so the checked call below then raises an error.
    myStage = yourStage ? yourStage->sharedAs<rt::Stage>() : nullptr;
    if (DevicePrefrence::isItPC()) {
        maxit();
        rt::checked(rt::checked(keptStage(), "stage")->nativeWindow(), "nativeWindow")
            ->addEventListener(rt::Event::DEACTIVATE, &MultiMediaManager::getReady);
    }
    rt::checked(keptStage(), "stage")->addEventListener(rt::KeyboardEvent::KEY_DOWN, &MultiMediaManager::preventScape);
}

void MultiMediaManager::getReady(rt::Event&) {
    // Removed first so that repeated deactivations leave one registration.
    rt::NativeWindow* window = rt::checked(rt::checked(keptStage(), "stage")->nativeWindow(), "nativeWindow");
    window->removeEventListener(rt::Event::ACTIVATE, static_cast<void (*)(rt::Event&)>(&MultiMediaManager::maxit));
    window->addEventListener(rt::Event::ACTIVATE, static_cast<void (*)(rt::Event&)>(&MultiMediaManager::maxit));
}

void MultiMediaManager::preventScape(rt::KeyboardEvent& e) {
    // Char code 27 is Escape; every other key keeps its default action.
    if (e.charCode == 27) e.preventDefault();
}

void MultiMediaManager::maxit() {
    if (DevicePrefrence::isItPC()) {
        rt::Stage* kept = rt::checked(keptStage(), "stage");
        rt::checked(kept->nativeWindow(), "nativeWindow")->maximize();
        kept->setDisplayState(rt::StageDisplayState::FULL_SCREEN_INTERACTIVE);
    }
}

void MultiMediaManager::maxit(rt::Event&) {
    maxit();
}

void MultiMediaManager::closeApp() {
    rt::NativeApplication::nativeApplication().exit(0);
}

void MultiMediaManager::closeApp(rt::Event&) {
    closeApp();
}

void MultiMediaManager::minimizeApp() {
    // A stage without a desktop window (a phone) has nothing to minimize.
    rt::Stage* kept = keptStage();
    if (kept && kept->nativeWindow()) kept->nativeWindow()->minimize();
}

void MultiMediaManager::minimizeApp(rt::Event&) {
    minimizeApp();
}

void MultiMediaManager::resetStatics() {
    myStage.reset();
}

}  // namespace multiMediaManager
