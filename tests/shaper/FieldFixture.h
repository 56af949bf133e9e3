#pragma once
// Text fields measured with fixed advances (6 pixels a character at the default 12-point
// size), so that line breaks can be stated exactly: a field of width 4 + 6k holds k
// characters on a line.
#include <memory>

#include "platform/display/Create.h"
#include "platform/display/Sprite.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/FontProvider.h"
#include "platform/text/TextField.h"

namespace shaper_test {

constexpr double kAdvance = 6;

inline double widthFor(int charsPerLine) {
    return 4 + kAdvance * charsPerLine;
}

struct FieldFixture {
    FieldFixture() {
        rt::FixedAdvanceFontProvider::install(0.5);
        parent = rt::make<rt::Sprite>();
        field = rt::make<rt::TextField>();
        parent->addChild(field);
    }
    ~FieldFixture() { rt::FontProvider::setCurrent(nullptr); }
    rt::TextField* wrapping(int charsPerLine) {
        field->setWordWrap(true);
        field->setMultiline(true);
        field->setWidth(widthFor(charsPerLine));
        return field.get();
    }
    std::shared_ptr<rt::Sprite> parent;
    std::shared_ptr<rt::TextField> field;
};

}  // namespace shaper_test
