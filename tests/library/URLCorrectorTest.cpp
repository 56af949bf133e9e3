/*
 * Checks URLCorrector::correct against a table of inputs: it strips U+0020 spaces at both ends and
 * turns every backslash into a slash, while tabs, newlines, no-break spaces, inner spaces and
 * letter case stay as given.
 */
#include <gtest/gtest.h>

#include "URLCorrector.h"

TEST(URLCorrector, StripsSpacesAtTheEndsAndTurnsBackslashesIntoSlashes) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"  Data\\music\\home.mp3  ", u"Data/music/home.mp3"},
        {u"Data/music/home.mp3", u"Data/music/home.mp3"},
        {u"", u""},
        {u"    ", u""},
        {u" ", u""},
        // Only U+0020 is stripped; inner spaces, case and other characters stay.
        {u"\tData/a b.MP3\n", u"\tData/a b.MP3\n"},
        {u" \tx\u00A0 ", u"\tx\u00A0"},
        {u"\\\\server\\share\\", u"//server/share/"},
        {u"a\\ b ", u"a/ b"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's input.
        SCOPED_TRACE(rt::toUtf8(c.in));
        EXPECT_EQ(URLCorrector::correct(c.in), rt::String(c.out));
    }
}
