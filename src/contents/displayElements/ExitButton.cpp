/*
 * Builds the exit button: it is visible only where DevicePrefrence reports a PC, and each click
 * calls MultiMediaManager::closeApp.
 */
#include "contents/displayElements/ExitButton.h"

#include "DevicePrefrence.h"
#include "multiMediaManager/MultiMediaManager.h"
#include "platform/events/MouseEvent.h"

namespace contents::displayElements {

ExitButton::ExitButton() : rt::MovieClip(u"ExitButton") {
    setVisible(DevicePrefrence::isItPC());
    setButtonMode(true);
    // The cast selects the closeApp form that takes an rt::Event&.
    addEventListener(rt::MouseEvent::CLICK,
                     static_cast<void (*)(rt::Event&)>(&multiMediaManager::MultiMediaManager::closeApp));
}

}  // namespace contents::displayElements
