// The Persian shaper and its two line breakers (and the older one-character-at-a-time
// layout), measured with the fixed-advance font. The first byte chooses the operation, the
// second the field's width; the rest is any UTF-16 text (little-endian code units, unpaired
// surrogates included).
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "Unicode.h"
#include "UnicodeStatic.h"
#include "platform/core/Trace.h"
#include "platform/display/Create.h"
#include "platform/display/Sprite.h"
#include "platform/system/SharedObject.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/TextField.h"

namespace {

struct Setting {
    testsupport::TempFolder store{"vorel-fuzz"};  // the front end's cache store must not reach the user's folder
    Unicode shaper;
    Setting() { rt::SharedObject::setStorageFolder(store.path().string()); }
};

rt::String bottomUp(const rt::String& fieldText) {
    rt::String joined;
    for (const rt::String& line : rt::split(fieldText, u"\n")) joined = line + joined;
    return joined;
}

constexpr size_t kLongestRichText = 16 * 4096;

bool hasBreak(const rt::String& s) {
    return s.find_first_of(u"\r\n") != rt::String::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static Setting setting;
    rt::TraceCapture quiet;
    rt::FixedAdvanceFontProvider::install(0.5);
    const uint8_t op = data[0];
    const int charsPerLine = 1 + (data[1] & 31);
    const rt::String text = fuzz::utf16(data + 2, size - 2);

    auto parent = rt::make<rt::Sprite>();
    auto field = rt::make<rt::TextField>();
    parent->addChild(field);
    field->setWordWrap(true);
    field->setMultiline(true);
    field->setWidth(4 + 6 * charsPerLine);  // 6 pixels a character at the default size

    switch (op & 3) {
        case 0: {
            const rt::String shaped = setting.shaper.toUnicode(text, (op >> 2) & 3);
            (void)UnicodeStatic::convert(text, false, op & 16);
            (void)setting.shaper.HTMLUnicode(text);
            (void)setting.shaper.NumberChange(setting.shaper.numCorrection(shaped));
            const bool color = op & 32, fontSize = op & 64, align = op & 128;
            (void)setting.shaper.getPorp(text, color, fontSize, align, !(color || fontSize || align));
            (void)setting.shaper.setPorp(text, shaped, color, fontSize, align, !(color || fontSize || align));
            break;
        }
        case 1: {
            setting.shaper.fastUnicodeOnLines(field.get(), text);
            // One paragraph comes back whole, its lines read from the bottom up.
            const rt::String shaped = setting.shaper.toUnicode(text, 0);
            if (!hasBreak(text) && !hasBreak(shaped) && bottomUp(field->text()) != shaped)
                fuzz::fail("the plain breaker lost or doubled characters");
            break;
        }
        // The rich breaker hands the field only rich forms the field wrote itself, so no
        // text may make it throw. Its one caller, the menu row, shows at most 4096 units: it is
        // given up to 16 times that, enough for any cost that grows faster than the text to
        // show, while a row of a hard break after every letter (a line each) stays well within
        // the time limit in the sanitizer builds.
        case 2:
            setting.shaper.HTMLfastUnicodeOnLines(field.get(), text.substr(0, kLongestRichText), op & 4);
            break;
        case 3:
            // The older layout shapes every prefix of every line again: kept to short texts.
            if (op & 32) {
                if (text.size() <= 256) setting.shaper.UnicodeSet(field.get(), text, op & 8, op & 4);
            } else {
                UnicodeStatic::htmlText(field.get(), text.substr(0, kLongestRichText), false, op & 4, op & 8);
            }
            break;
    }
    return 0;
}
