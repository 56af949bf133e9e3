/*
 * Keeps one shaper for the whole run and an optional cache of shaped text in a local shared store,
 * which the public entries open through firstSetUp before any other work. A cache key joins the
 * field width, the text length, the text's first and last five units, a sum of its units and the
 * font size. A hit returns the stored text. A miss shapes the text, stores the result and flushes
 * the store. clearMyTemp drops the store, and because the shaper survives, loads and saves find no
 * map until setID forces a new set-up.
 */
#include "UnicodeStatic.h"

#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Number.h"
#include "platform/display/Create.h"
#include "platform/text/TextField.h"

namespace {

// Store opened while no setID has chosen another; resetStatics returns to it.
constexpr char16_t kFirstStore[] = u"unicodTextTemp";

// Key inside the store's data under which the map from cache key to shaped text lives.
const rt::String kCacheEntry = u"unicodetemp";

// The content file writes tag brackets as "[[" and "]]".
rt::String bracketRule(const rt::String& tx) {
    return rt::replaceAll(rt::replaceAll(tx, u"[[", u"<"), u"]]", u">");
}

}  // namespace

std::shared_ptr<Unicode> UnicodeStatic::uni;
std::shared_ptr<rt::SharedObject> UnicodeStatic::tempStrings;
rt::String UnicodeStatic::tempID = kFirstStore;

void UnicodeStatic::resetStatics() {
    uni = nullptr;
    tempStrings = nullptr;
    tempID = kFirstStore;
}

void UnicodeStatic::firstSetUp(bool forceToSetUp) {
    // A forced set-up replaces the shaper and reopens the store under the current tempID.
    if (uni && !forceToSetUp) return;
    uni = std::make_shared<Unicode>(true);
    tempStrings = rt::SharedObject::getLocal(tempID);
    const rt::SharedValue* entry = tempStrings->data().get(kCacheEntry);
    // Only a missing or valueless entry gets a fresh map, so a map left in the store by an earlier
    // run is kept with its shaped texts.
    if (!entry || std::holds_alternative<std::monostate>(*entry))
        tempStrings->data().set(kCacheEntry, std::make_shared<rt::SharedData>());
}

rt::String UnicodeStatic::convert(const rt::String& str, bool useCash, bool arabicNumber) {
    firstSetUp();
    // Empty input returns before any key is built, so nothing is cached for it.
    if (str.empty()) return rt::String();
    rt::String ID;
    if (useCash) {
        ID = textID(nullptr, str);
        const rt::SharedValue* cashed = loadStringFromData(ID);
        // Stored text that is empty or "undefined" counts as a miss and is shaped again.
        if (!isMissing(cashed)) return std::get<rt::String>(*cashed);
    }
    // Style 0 shapes the text as a whole word run that joins nothing before or after it.
    rt::String string = uni->toUnicode(str, 0);
    if (arabicNumber) string = uni->NumberChange(string, u"\u06F0");
    if (useCash) saveStringOnID(ID, string);
    return string;
}

rt::String UnicodeStatic::convert(std::nullptr_t, bool, bool) {
    firstSetUp();
    return rt::String();
}

rt::String UnicodeStatic::convert(double value, bool useCash, bool arabicNumber) {
    // Zero equals the empty text under the loose comparison; other numbers are text.
    if (value == 0) {
        firstSetUp();
        return rt::String();
    }
    return convert(rt::numberToString(value), useCash, arabicNumber);
}

void UnicodeStatic::htmlText(rt::TextField* target, const rt::String& tx, bool useCash, bool autoSize, bool justify) {
    firstSetUp();
    rt::TextField& field = *rt::checked(target, "target");
    field.setMultiline(true);
    if (useCash) {
        const rt::String ID = textID(target, tx);
        const rt::SharedValue* cashed = loadStringFromData(ID);
        if (isMissing(cashed)) {
            uni->HTMLfastUnicodeOnLines(target, bracketRule(tx), justify);
            // The cached value is the field's whole rich text after layout, so a hit restores the
            // broken lines by setHtmlText without shaping. The key uses this field's width and
            // size, so the same text in another width is laid out anew.
            saveStringOnID(ID, field.htmlText());
        } else {
            field.setHtmlText(std::get<rt::String>(*cashed));
        }
    } else {
        uni->HTMLfastUnicodeOnLines(target, bracketRule(tx), justify);
    }
    if (autoSize) field.setHeight(field.textHeight() + 10);
}

void UnicodeStatic::fastUnicodeOnLines(rt::TextField* target, const rt::String& tx, bool autoSize) {
    firstSetUp();
    uni->fastUnicodeOnLines(target, tx, true);
    if (autoSize) {
        rt::TextField& field = *rt::checked(target, "target");
        field.setHeight(field.textHeight() + 10);
        field.setMouseWheelEnabled(false);
    }
}

rt::String UnicodeStatic::KaafYe(const rt::String& str) {
    rt::String out = str;
    for (char16_t& c : out) {
        if (c == 0x06CC)
            c = 0x064A;
        else if (c == 0x06A9)
            c = 0x0643;
    }
    return out;
}

rt::String UnicodeStatic::numberCorrection(const rt::String& str) {
    firstSetUp();
    return uni->numCorrection(str);
}

void UnicodeStatic::resetTemp() {
    firstSetUp();
    if (tempStrings) tempStrings->data().set(kCacheEntry, std::make_shared<rt::SharedData>());
}

void UnicodeStatic::clearMyTemp(const rt::String& cashID) {
    // Opens the named store only to clear it. Because uni stays set, firstSetUp then returns early
    // and the cache stays closed.
    tempStrings = rt::SharedObject::getLocal(cashID);
    tempStrings->clear();
    tempStrings = nullptr;
}

void UnicodeStatic::setID(const rt::String& newID) {
    tempID = newID;
    // Forced so that the new store is opened even when a shaper already exists.
    firstSetUp(true);
}

rt::String UnicodeStatic::textID(rt::TextField* yourTextField, const rt::String& tex) {
    std::shared_ptr<rt::TextField> fresh;
    if (!yourTextField) {
        // A new field supplies default width and format, so convert keys all its texts by those.
        fresh = rt::make<rt::TextField>();
        yourTextField = fresh.get();
    }
    // A text of mixed sizes has no one size: it counts as 0.
    const std::optional<double> size = yourTextField->getTextFormat().size;
    // A missing size counts as 0.
    return cacheKey(yourTextField->width(), size.value_or(0), tex);
}

rt::String UnicodeStatic::cacheKey(double fieldWidth, double fontSize, const rt::String& tex) {
    const size_t n = tex.size();
    rt::String key = rt::numberToString(fieldWidth);
    key += u",";
    key += rt::numberToString(static_cast<double>(n));
    key += u",";
    key += tex.substr(0, 5);
    key += u",";
    // For a text under five units the whole text goes in both end slots; "abc" gives "abc,abc" and
    // a sum of 97+98+99 = 294.
    key += n < 5 ? tex : tex.substr(n - 5);
    key += u",";
    key += rt::numberToString(static_cast<double>(zipTheText(tex)));
    key += u",";
    key += rt::numberToString(fontSize);
    return key;
}

uint32_t UnicodeStatic::zipTheText(const rt::String& tex) {
    uint32_t sum = 0;
    // Texts of equal length, equal ends and equal sums give the same key.
    for (char16_t c : tex) sum += c;  // modulo 2^32 after each addition
    return sum;
}

rt::SharedDataPtr UnicodeStatic::cacheMap() {
    if (!tempStrings) return nullptr;
    return tempStrings->data().object(kCacheEntry);
}

const rt::SharedValue* UnicodeStatic::loadStringFromData(const rt::String& ID) {
    // With the cache closed (after clearMyTemp) or its entry not a map, nothing is stored.
    rt::SharedDataPtr map = cacheMap();
    // The map is null while tempStrings is null or the entry is not a map.
    return map ? map->get(ID) : nullptr;
}

bool UnicodeStatic::isMissing(const rt::SharedValue* value) {
    if (!value) return true;
    const rt::String* s = std::get_if<rt::String>(value);
    return !s || s->empty() || *s == u"undefined";
}

void UnicodeStatic::saveStringOnID(const rt::String& ID, const rt::String& Text) {
    // A cache that cannot take the text costs only a later re-shaping: every failure here
    // is dropped.
    try {
        rt::SharedDataPtr map = cacheMap();
        // After clearMyTemp there is no store to write to, so nothing is saved.
        if (!map || !tempStrings) return;
        map->set(ID, Text);
        tempStrings->flush(0);
    } catch (...) {
    }
}
