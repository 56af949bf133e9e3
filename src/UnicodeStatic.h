#pragma once
// The front end through which the rest of the program reaches the Persian shaper: one
// shaper for the whole run, made on first use, and an optional persistent cache of shaped
// text in the local store "unicodTextTemp".
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Unicode.h"
#include "platform/core/String.h"
#include "platform/system/SharedObject.h"

namespace rt {
class TextField;
}

class UnicodeStatic {
public:
    UnicodeStatic() = default;

    // One line shaped into presentation forms in visual order. arabicNumber turns the ASCII
    // digits of the result into Persian digits. With useCash the result is looked up in, and
    // stored into, the cache.
    static rt::String convert(const rt::String& str, bool useCash = false, bool arabicNumber = false);
    // Null shapes to nothing.
    static rt::String convert(std::nullptr_t, bool useCash = false, bool arabicNumber = false);
    // A number is shaped in its text form; 0 counts as empty text and gives nothing.
    static rt::String convert(double value, bool useCash = false, bool arabicNumber = false);

    // A text of several paragraphs, with "[[" and "]]" standing for tag brackets, shaped and
    // broken into right-to-left lines inside the field as rich text. autoSize makes the field
    // as tall as its text plus 10.
    static void htmlText(rt::TextField* target, const rt::String& tx, bool useCash = true, bool autoSize = false,
                         bool justify = true);
    // The same for plain text, without the cache.
    static void fastUnicodeOnLines(rt::TextField* target, const rt::String& tx, bool autoSize = false);

    // Farsi yeh to Arabic yeh, then keheh to Arabic kaf.
    static rt::String KaafYe(const rt::String& str);
    // Persian and Arabic-Indic digits to ASCII.
    static rt::String numberCorrection(const rt::String& str);
    // Empties the cache map (in memory; the store is not flushed).
    static void resetTemp();
    // Deletes the store `cashID` and leaves the cache closed until setID.
    static void clearMyTemp(const rt::String& cashID);
    // Switches to the store `newID` with a fresh shaper.
    static void setID(const rt::String& newID);
    // Back to the state at start: no shaper yet, no open cache, the first store's name.
    static void resetStatics();

private:
    friend struct UnicodeStaticTestPeer;

    static void firstSetUp(bool forceToSetUp = false);
    // The cache key of a text in a field (a new field when none is given).
    static rt::String textID(rt::TextField* yourTextField, const rt::String& tex);
    // The cache key of a text laid out at a field width and font size.
    static rt::String cacheKey(double fieldWidth, double fontSize, const rt::String& tex);
    static uint32_t zipTheText(const rt::String& tex);
    // The map's value for ID; nullptr when there is none (or no open cache map).
    static const rt::SharedValue* loadStringFromData(const rt::String& ID);
    // The value counts as missing: absent, null, "undefined", "" (or not a text at all).
    static bool isMissing(const rt::SharedValue* value);
    static void saveStringOnID(const rt::String& ID, const rt::String& Text);
    static rt::SharedDataPtr cacheMap();

    static std::shared_ptr<Unicode> uni;
    static std::shared_ptr<rt::SharedObject> tempStrings;
    static rt::String tempID;
};
