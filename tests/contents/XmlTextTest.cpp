/*
 * Checks the fast UTF-8 and UTF-16 conversions (`rt::fromUtf8`, `rt::toUtf8`, `XmlText::toString`,
 * `XmlText::toUtf8Buffer`) against two slow reference converters that work one character at a
 * time. Each test cuts its sample texts at many starts and lengths so that every kind of
 * character, valid or not, falls on the converters' internal edges. The results must equal the
 * reference unit for unit, and each failure message names the start and length that broke.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contents/XmlText.h"

using contents::XmlText;

namespace {

// The rules, one character at a time: U+FFFD and one byte for anything that is not a whole,
// shortest, non-surrogate sequence of at most U+10FFFF.
rt::String decodeSlowly(const std::string& in) {
    rt::String out;
    const size_t n = in.size();
    // The cast to unsigned char makes bytes from 0x80 up compare as 128 to 255 rather than as
    // negative `char` values.
    auto at = [&](size_t k) { return static_cast<unsigned char>(in[k]); };
    // Reading past the end counts as "not a continuation", so a sequence cut off at the end fails
    // its lead-byte branch and becomes one U+FFFD for its first byte.
    auto cont = [&](size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
    for (size_t i = 0; i < n;) {
        const unsigned c = at(i);
        // Any lead byte that matches no branch below keeps this replacement and a length of one,
        // so decoding resumes at the very next byte.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xE0 && cont(i + 1)) {
            cp = ((c & 0x1F) << 6) | (at(i + 1) & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
            len = 3;
            // Three-byte values below 0x800 are overlong (E0 80 AF gives 0x2F), and D800 to DFFF
            // are surrogates; both become U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if (c >= 0xF0 && c < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += len;
        // Supplementary values become a surrogate pair. For U+1F600, 0xF600 >> 10 is 0x3D, giving
        // D83D, and 0xF600 & 0x3FF is 0x200, giving DE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string encodeSlowly(const rt::String& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // A high surrogate joins only a low one right after it, and `++i` consumes that low unit.
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Values never exceed 0x10FFFF here, so c >> 18 is at most 4 and the lead byte stays
            // within F0 to F4.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The fast conversions work on blocks of 8 to 64 units or bytes, with separate paths for
// the last bytes and for anything but ASCII and two-byte sequences: every text below is
// also tried at every length up to 200 bytes and at every start in its first 70, so that
// each kind of character lands on each block edge.
const std::vector<std::string>& utf8Samples() {
    // The list is built once, on the first call. Each copy of `persian` is 18 bytes, two-byte
    // letters and spaces, so 30 copies make 540 bytes.
    static const std::vector<std::string> samples = [] {
        std::string persian;
        for (int i = 0; i < 30; ++i) persian += "سلام دنیا ";
        return std::vector<std::string>{
            "",
            "a",
            "page12",
            std::string(300, 'x'),
            persian,
            "mixed سلام text 123 ۱۲۳ end " + persian,
            persian + "\xF0\x9F\x98\x80 emoji and \xE2\x82\xAC euro, zero\xE2\x80\x8Cwidth " + persian,
            persian + "\x80 stray continuation",
            "lone lead \xD8" + persian + "\xD8",
            "\xD8 \xD8\xB3 truncated three \xE2\x82 overlong \xC0\xAF and \xE0\x80\xAF \xC1\xBF",
            "surrogate \xED\xA0\x80 encoded, beyond \xF4\x90\x80\x80 range, \xF5\x80\x80\x80 \xFF\xFE bad bytes",
            persian + std::string("nul\0inside", 10) + persian,
            persian + "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80" + persian,  // outgrows the estimate
            persian + "\xF0\x9F\x98" + persian + "\xE2\x82\xAC",
        };
    }();
    return samples;
}

TEST(XmlText, DecodesAsTheRulesSayOnEveryBlockEdge) {
    for (const std::string& sample : utf8Samples())
        for (size_t start = 0; start <= std::min<size_t>(sample.size(), 70); ++start)
            for (size_t len = 0; start + len <= sample.size() && len <= 200; ++len) {
                const std::string in = sample.substr(start, len);
                const rt::String expected = decodeSlowly(in);
                ASSERT_EQ(rt::fromUtf8(in), expected) << "start " << start << " length " << len << ": " << in;
                ASSERT_EQ(XmlText::toString(in), expected) << in;
            }
    for (const std::string& sample : utf8Samples()) EXPECT_EQ(rt::fromUtf8(sample), decodeSlowly(sample));
}

TEST(XmlText, LongTextDecodesAsAWholeWhereverItIsCut) {
    // Long text is decoded in pieces of 2048 bytes; each sample is moved across that edge.
    std::vector<std::string> samples = utf8Samples();
    // Valid four-byte and three-byte characters, each followed by a run of stray continuation
    // bytes, then a two-byte letter.
    samples.push_back("\xF0\x9F\x98\x80\x80\x80\x80\x80 \xE2\x82\xAC\x80\x80\x80\x80\xD8\xB3");
    for (const std::string& sample : samples)
        for (size_t pad = 2030; pad <= 2060; ++pad) {
            // The sample's first 80 bytes start at `pad`, which runs from 2030 to 2060, so they
            // straddle byte 2048. The whole sample follows after `pad` more bytes.
            const std::string in = std::string(pad, 'a') + sample.substr(0, 80) + std::string(pad, 'b') + sample;
            ASSERT_EQ(rt::fromUtf8(in), decodeSlowly(in)) << "pad " << pad << ": " << sample.substr(0, 80);
            // Each input byte yields at most one UTF-16 unit (a four-byte character gives two), so
            // `in.size()` units are enough. The call returns how many units it wrote.
            std::vector<char16_t> out(in.size());
            ASSERT_EQ(std::u16string(out.data(), rt::fromUtf8(in, out.data())), decodeSlowly(in));
        }
}

TEST(XmlText, EncodesAsTheRulesSayOnEveryBlockEdge) {
    rt::String persian;
    for (int i = 0; i < 10; ++i) persian += u"سلام دنیا ";
    // Unpaired surrogates are placed at the start, at the end, and as a final high surrogate,
    // alongside boundary values from U+0000 to U+FFFF.
    const std::vector<rt::String> samples = {
        u"",
        u"ascii only, long enough to fill a few blocks of eight units",
        persian,
        persian + u"\U0001F600 pair" + persian,
        rt::String(1, char16_t(0xD800)) + u" unpaired high" + persian,
        persian + u"unpaired low " + rt::String(1, char16_t(0xDC00)),
        persian + rt::String(1, char16_t(0xDBFF)),
        u"\u20AC\uFFFF\u0800\u07FF\u0080\u007F\u0000" + persian + u"\u200C" + persian,
    };
    for (const rt::String& sample : samples)
        for (size_t start = 0; start <= std::min<size_t>(sample.size(), 20); ++start)
            for (size_t len = 0; start + len <= sample.size() && len <= 90; ++len) {
                const rt::String in = sample.substr(start, len);
                size_t size = 0;
                // The buffer carries no length of its own; `size` is set through the reference to
                // the number of bytes written.
                auto buffer = XmlText::toUtf8Buffer(in, size);
                const std::string expected = encodeSlowly(in);
                ASSERT_EQ(std::string(buffer.get(), size), expected) << "start " << start << " length " << len;
                ASSERT_EQ(rt::toUtf8(in), expected);
            }
}

}  // namespace
