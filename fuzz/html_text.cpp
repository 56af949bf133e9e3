// The HTML reader of the text field: the first byte chooses the field's settings, the rest
// is HTML text in UTF-8. Whatever the markup, the field must lay it out, and the HTML it
// writes back must read in as the same text and write out the same again.
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/display/Create.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"

namespace {

void configure(rt::TextField& f, uint8_t options) {
    static const rt::String modes[] = {rt::TextFieldAutoSize::NONE, rt::TextFieldAutoSize::LEFT,
                                       rt::TextFieldAutoSize::CENTER, rt::TextFieldAutoSize::RIGHT};
    f.setWordWrap(options & 1);
    f.setMultiline(options & 2);
    f.setWidth(4 + 6 * ((options >> 4) * 3));  // 0 to 45 characters of the default size
    f.setAutoSize(modes[(options >> 2) & 3]);
}

void readEveryLine(const rt::TextField& f) {
    const int lines = f.numLines();
    if (lines < 1) fuzz::fail("a field without lines");
    size_t total = 0;
    for (int i = 0; i < lines; ++i) {
        if (f.getLineOffset(i) != static_cast<int>(total)) fuzz::fail("lines that do not follow each other");
        total += f.getLineText(i).size();
    }
    if (total != f.text().size()) fuzz::fail("lines that do not cover the text");
    (void)f.textWidth();
    (void)f.textHeight();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    rt::TraceCapture quiet;
    // A fresh provider for each input, so the sizes an input asks for are not kept.
    rt::FixedAdvanceFontProvider::install(0.5);
    const uint8_t options = data[0];
    const rt::String html = rt::fromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    auto field = rt::make<rt::TextField>();
    configure(*field, options);
    field->setHtmlText(html);
    readEveryLine(*field);

    const rt::String written = field->htmlText();
    auto again = rt::make<rt::TextField>();
    configure(*again, options);
    again->setHtmlText(written);
    readEveryLine(*again);
    if (again->text() != field->text()) fuzz::fail("the written HTML reads back as another text");
    if (again->htmlText() != written) fuzz::fail("the written HTML does not write back the same");
    return 0;
}
