#pragma once
// Puts a text into a text field of the art, shaped for Persian when asked, fits the field to
// it, and can replace the field on screen by a bitmap snapshot named "removeThis" in the
// field's parent (the next placement into a field of that parent removes it first).
#include "platform/core/String.h"

namespace rt {
class TextField;
}

class TextPutter {
public:
    TextPutter() = default;

    // The capture resolution used when a caller passes 0 or less.
    static double defaultResolution;
    // Restores the default resolution.
    static void resetStatics();

    // Spreads over the frames after the first one what the first placements would otherwise do
    // in the frame that asks for them: the installed fonts are opened (one frame), then 16 MB of
    // memory are touched, 2 MB a frame (the first touch of a page of fresh memory costs the
    // system a fault, on some virtual machines more than the drawing that needs it; a 50-row menu
    // page's snapshots and their drawing take several megabytes). Needs a running player;
    // returns at once.
    static void prepare();

    // One line, no wrapping; a text too wide for the field is scaled down to fit its width
    // and centred vertically in its height.
    static void OnButton(rt::TextField* textField, const rt::String& text, bool arabic = false,
                         bool replaceWithBitmap = false, bool useCash = false, bool arabicNumber = false,
                         double captureResolution = 0);
    // Several lines, word-wrapped and broken right to left; the field grows to its text.
    static void OnBigField(rt::TextField* textField, const rt::String& text, bool arabic = false,
                           bool captureBitmap = false, double captureResolution = 0);
    // Like OnBigField, with justified lines and the cache choice left to the caller.
    static void onTextArea(rt::TextField* textField, const rt::String& text, bool arabic = false,
                           bool replaceWithBitmap = false, bool useCash = false, double captureResolution = 0);

private:
    static const rt::String mustRemove;

    static double resolution(double captureResolution);
    // Removes the parent's first child named "removeThis"; a field without a parent is a
    // null-object error.
    static void removeOldSnapshot(rt::TextField& field);
    static void snapshot(rt::TextField& field, double r);
};
