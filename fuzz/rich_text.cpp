// The rich-text reader of the text field (insertXMLText): two bytes choose where the piece
// goes in a field that already holds text, the rest is the rich form in UTF-8. A form that
// is not well-formed is refused with rt::Error and leaves the field as it was; a form that
// is read lays out, and the rich form the field writes reads back as the same runs.
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/display/Create.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/TextField.h"

namespace {

const rt::String kStart =
    u"<P ALIGN=\"RIGHT\"><FONT SIZE=\"14\" COLOR=\"#336699\">\u0633\u0644\u0627\u0645 <B>bold</B></FONT></P>"
    u"<P><I>second\u0020line</I></P>";

int readLines(const rt::TextField& f) {
    const int lines = f.numLines();
    size_t total = 0;
    for (int i = 0; i < lines; ++i) total += f.getLineText(i).size();
    if (lines < 1 || total != f.text().size()) fuzz::fail("lines that do not cover the text");
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    rt::TraceCapture quiet;
    rt::FixedAdvanceFontProvider::install(0.5);
    // Indexes from -2 to 29: before, inside and past the starting text of 19 characters.
    const int begin = (data[0] & 31) - 2, end = (data[1] & 31) - 2;
    const rt::String rich = rt::fromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));

    auto field = rt::make<rt::TextField>();
    field->setWordWrap(data[0] & 0x80);
    field->setMultiline(true);
    field->setWidth(4 + 6 * (data[1] >> 3));
    field->setHtmlText(kStart);
    const rt::String before = field->getXMLText();
    try {
        field->insertXMLText(begin, end, rich);
    } catch (const rt::Error&) {
        if (field->getXMLText() != before) fuzz::fail("a refused form changed the field");
        return 0;
    }
    readLines(*field);

    const rt::String written = field->getXMLText();
    auto again = rt::make<rt::TextField>();
    again->insertXMLText(0, 0, written);
    if (again->text() != field->text()) fuzz::fail("the written rich form reads back as another text");
    if (again->getXMLText() != written) fuzz::fail("the written rich form does not write back the same");
    // Part of the text as a rich form, put back where it came from, changes nothing.
    const int n = field->length();
    const int a = std::min(n, begin < 0 ? 0 : begin), b = std::min(n, std::max(a, end));
    const rt::String part = field->getXMLText(a, b);
    field->insertXMLText(a, b, part);
    if (field->getXMLText() != written) fuzz::fail("a part put back where it came from changed the field");
    return 0;
}
