#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contents/XmlText.h"

using contents::XmlText;

namespace {

// The fast conversions must give exactly what the runtime's own give, on good and bad text.
TEST(XmlText, DecodesLikeTheRuntime) {
    std::string longPersian;
    for (int i = 0; i < 40; ++i) longPersian += "سلام دنیا ";
    const std::vector<std::string> inputs = {
        "",
        "a",
        "page12",
        std::string(70, 'x'),  // ASCII longer than the short path
        "سلام",
        longPersian,
        "mixed سلام text 123 ۱۲۳ end",
        "\xF0\x9F\x98\x80 emoji and \xE2\x82\xAC euro",  // four- and three-byte sequences
        "\x80 stray continuation",
        "lone lead \xD8",
        "\xD8",
        "\xD8 \xD8\xB3",
        "truncated three \xE2\x82",
        "overlong \xC0\xAF and \xE0\x80\xAF",
        "surrogate \xED\xA0\x80 encoded",
        "beyond \xF4\x90\x80\x80 range",
        "\xFF\xFE bad bytes",
        std::string("nul\0inside", 10),
        longPersian + "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80" + longPersian,  // bad text that outgrows the estimate
    };
    for (const std::string& in : inputs) EXPECT_EQ(XmlText::toString(in), rt::fromUtf8(in)) << in;
}

TEST(XmlText, EncodesLikeTheRuntime) {
    const std::vector<rt::String> inputs = {
        u"",
        u"ascii only",
        u"سلام دنیا",
        u"\U0001F600 pair",
        rt::String(1, char16_t(0xD800)) + u" unpaired high",
        u"unpaired low " + rt::String(1, char16_t(0xDC00)),
        rt::String(1, char16_t(0xDBFF)),
        u"\u20AC\uFFFF\u0800\u07FF\u0080\u007F",
    };
    for (const rt::String& in : inputs) {
        size_t size = 0;
        auto buffer = XmlText::toUtf8Buffer(in, size);
        EXPECT_EQ(std::string(buffer.get(), size), rt::toUtf8(in));
    }
}

}  // namespace
