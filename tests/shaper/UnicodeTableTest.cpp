// The letter table, the joining types and the left-to-right test.
#include <gtest/gtest.h>

#include "CodePointTable.h"
#include "Unicode.h"
#include "UnicodeTestPeer.h"

using shaper_test::codePoints;
using shaper_test::hexUnits;
using TableP = UnicodeTestPeer;

// Each row of letters.cps gives a key, its joining type and four forms; bekesh must return each
// form for its code, and no letter may count as left to right.
TEST(UnicodeTable, EveryLetterHasItsTypeAndFourForms) {
    Unicode u(true);
    const auto rows = shaper_test::readTable("letters.cps");
    ASSERT_EQ(rows.size(), 46u);
    for (const auto& row : rows) {
        SCOPED_TRACE("letters.cps line " + std::to_string(row.line));
        ASSERT_EQ(row.fields.size(), 3u);
        const rt::String key = codePoints(row.fields[0]);
        const rt::String forms = codePoints(row.fields[2]);
        ASSERT_EQ(forms.size(), 4u);
        EXPECT_EQ(rt::toUtf8(TableP::findeType(u, key)), row.fields[1]);
        // The form codes: isolated, final (joined before), medial, initial (joined after).
        EXPECT_EQ(hexUnits(TableP::bekesh(u, key, u"00")), hexUnits(forms.substr(0, 1)));
        EXPECT_EQ(hexUnits(TableP::bekesh(u, key, u"01")), hexUnits(forms.substr(1, 1)));
        EXPECT_EQ(hexUnits(TableP::bekesh(u, key, u"11")), hexUnits(forms.substr(2, 1)));
        EXPECT_EQ(hexUnits(TableP::bekesh(u, key, u"10")), hexUnits(forms.substr(3, 1)));
        EXPECT_FALSE(TableP::isEnglish(u, key));
    }
}

TEST(UnicodeTable, ValueLayoutKeepsFillersAndLength) {
    Unicode u(true);
    // A dual-joining letter, a right-joining one and heh with yeh above, whose fillers differ.
    const rt::String* beh = TableP::tableValue(u, 0x0628);
    const rt::String* reh = TableP::tableValue(u, 0x0631);
    const rt::String* hehYeh = TableP::tableValue(u, 0x06C0);
    ASSERT_TRUE(beh && reh && hehYeh);
    EXPECT_EQ(hexUnits(*beh), "FE8F 0020 FE90 FE98 FE92 FE98 FE91");
    EXPECT_EQ(hexUnits(*reh), "FEAD 0020 FEAE FE97 FEAE FE97 FEAD");
    EXPECT_EQ(hexUnits(*hehYeh), "FBA4 0020 FBA5 0020 FBA5 0020 FEEB");
    // Non-letters have shorter values: tatweel has six units, shadda two, and the comma one, its
    // Arabic comma.
    EXPECT_EQ(hexUnits(*TableP::tableValue(u, 0x0640)), "0640 0640 0640 0640 0640 0640");
    EXPECT_EQ(hexUnits(*TableP::tableValue(u, 0x0651)), "0651 0651");
    EXPECT_EQ(hexUnits(*TableP::tableValue(u, u',')), "060C");
}

TEST(UnicodeTable, KeyCountDependsOnTheDigitFlag) {
    Unicode with(true);
    Unicode without(false);
    // The 20-key difference is the two families of ten digits, which are only in the table when
    // the digit flag is set.
    EXPECT_EQ(TableP::tableSize(with), 81u);
    EXPECT_EQ(TableP::tableSize(without), 61u);
    // The comma is replaced whatever the flag.
    EXPECT_EQ(TableP::bekesh(without, u",", u"00"), u"\u060C");
    // With the flag, every Persian and Arabic-Indic digit turns into its ASCII digit; without it,
    // neither family has an entry.
    for (char16_t d = 0; d < 10; ++d) {
        EXPECT_EQ(TableP::bekesh(with, rt::String(1, char16_t(0x06F0 + d))), rt::String(1, char16_t(u'0' + d)));
        EXPECT_EQ(TableP::bekesh(with, rt::String(1, char16_t(0x0660 + d))), rt::String(1, char16_t(u'0' + d)));
        EXPECT_EQ(TableP::tableValue(without, char16_t(0x06F0 + d)), nullptr);
        EXPECT_EQ(TableP::tableValue(without, char16_t(0x0660 + d)), nullptr);
    }
}

TEST(UnicodeTable, SplittersAreTheFiveCutCharacters) {
    Unicode u;
    // The order of the five cut characters is part of what is checked.
    EXPECT_EQ(TableP::splitters(u), (std::vector<rt::String>{u",", u".", u" ", u"-", u":"}));
}

TEST(UnicodeTable, JoiningTypesOfSpecialCharacters) {
    Unicode u;
    // "11" joins on both sides, "01" only to the letter before, "-" marks a transparent mark, and
    // everything else, including empty text, two letters, hamza, ZWJ and sukun, gives "00".
    const std::vector<std::pair<rt::String, const char*>> cases = {
        {u"\u0640", "11"},       {u"\u0627", "01"}, {u"\u0629", "11"}, {u"\u06C0", "01"},
        {u"\u064C", "-"},        {u",", "00"},      {u"A", "00"},      {u"", "00"},
        {u"\u061F", "00"},       {u"(", "00"},      {u"\u066A", "00"}, {u"\u06F5", "00"},
        {u"\u0621", "00"},       {u"\u200D", "00"}, {u"\u0652", "00"}, {u"\U0001F600", "00"},
        {u"\u0628\u0628", "00"},
    };
    for (const auto& [ch, type] : cases) {
        SCOPED_TRACE(hexUnits(ch));
        EXPECT_EQ(rt::toUtf8(TableP::findeType(u, ch)), type);
    }
    for (char16_t mark = 0x064B; mark <= 0x0651; ++mark) EXPECT_EQ(TableP::findeType(u, rt::String(1, mark)), u"-");
}

TEST(UnicodeTable, LeftToRightTest) {
    Unicode u;
    // Digits of every family, Latin, Cyrillic, the no-break space, newline, '.', '!', '?' and '%'
    // count as left to right; brackets, quotes, slashes, the colon, the minus, Arabic and Hebrew
    // letters, marks and the astral emoji do not.
    const std::vector<std::pair<rt::String, bool>> cases = {
        {u" ", true},       {u"(", false},      {u",", false},          {u"\u0665", true},  {u"5", true},
        {u"\u00AB", false}, {u"\u0589", false}, {u"\u0588", true},      {u"\u00BB", false}, {u"-", false},
        {u"[", false},      {u"]", false},      {u")", false},          {u"\"", false},     {u"/", false},
        {u"\\", false},     {u":", false},      {u".", true},           {u"!", true},       {u"?", true},
        {u"%", true},       {u"a", true},       {u"Z", true},           {u"\u00A0", true},  {u"\n", true},
        {u"\u06F5", true},  {u"\u066A", true},  {u"\uFFFD", true},      {u"\u060C", false}, {u"\u0621", false},
        {u"\u05D0", false}, {u"\u0640", false}, {u"\u064E", false},     {u"\u061F", false}, {u"\u0628", false},
        {u"\u00E9", true},  {u"\u0416", true},  {u"\U0001F600", false},
    };
    for (const auto& [ch, english] : cases) {
        SCOPED_TRACE(hexUnits(ch));
        EXPECT_EQ(TableP::isEnglish(u, ch), english);
    }
    // The digit families stay left to right without their table keys too.
    Unicode noDigits(false);
    // Without the digit keys, both digit families still count as left to right.
    EXPECT_TRUE(TableP::isEnglish(noDigits, u"\u06F5"));
    EXPECT_TRUE(TableP::isEnglish(noDigits, u"\u0665"));
}

TEST(UnicodeTable, OutputOfRunsAndCharacters) {
    Unicode with(true);
    Unicode without(false);
    // A single digit is changed only when the table has digit keys; a run of two digits is always
    // returned unchanged.
    EXPECT_EQ(TableP::bekesh(with, u"\u06F5"), u"5");
    EXPECT_EQ(TableP::bekesh(without, u"\u06F5"), u"\u06F5");
    EXPECT_EQ(TableP::bekesh(with, u"\u06F1\u06F2"), u"\u06F1\u06F2");
    EXPECT_EQ(TableP::bekesh(without, u"\u06F1\u06F2"), u"\u06F1\u06F2");
    EXPECT_EQ(TableP::bekesh(with, u"\u066A"), u"%");
    EXPECT_EQ(TableP::bekesh(with, u""), u"");
    EXPECT_EQ(TableP::bekesh(with, u"Hello"), u"Hello");
    // A run of one letter is not a one-character value: it comes back as it is.
    EXPECT_EQ(TableP::bekesh(with, u"\u0628"), u"\u0628");

    // For every form code, tatweel and the marks come back unchanged, '(' is mirrored to ')', and
    // an unknown character is returned as it is.
    for (const rt::String code : {u"00", u"01", u"10", u"11", u"x"}) {
        SCOPED_TRACE(rt::toUtf8(code));
        EXPECT_EQ(TableP::bekesh(with, u"\u0640", code), u"\u0640");
        for (char16_t mark = 0x064B; mark <= 0x0651; ++mark)
            EXPECT_EQ(TableP::bekesh(with, rt::String(1, mark), code), rt::String(1, mark));
        EXPECT_EQ(TableP::bekesh(with, u"(", code), u")");
        EXPECT_EQ(TableP::bekesh(with, u"x", code), u"x");
    }
    // Isolated heh stays heh, the medial form of Farsi yeh is FEF4, and isolated yeh with hamza
    // becomes the plain hamza.
    EXPECT_EQ(TableP::bekesh(with, u"\u0647", u"00"), u"\u0647");
    EXPECT_EQ(TableP::bekesh(with, u"\u06CC", u"11"), u"\uFEF4");
    EXPECT_EQ(TableP::bekesh(with, u"\u0626", u"00"), u"\u0621");
    EXPECT_EQ(TableP::bekesh(with, u"\u06C0", u"01"), u"\uFBA5");
    EXPECT_EQ(TableP::bekesh(with, u",", u"00"), u"\u060C");
    EXPECT_EQ(TableP::bekesh(with, u"[", u"10"), u"]");
    // An unknown form code reads the value's last position: the initial form of a letter.
    EXPECT_EQ(TableP::bekesh(with, u"\u0628", u"x"), u"\uFE91");
    // The string "-1" is the run flush, like the number.
    EXPECT_EQ(TableP::bekesh(with, u"\u06F7", u"-1"), u"7");
}

// tableReads counts lookups in the table, so an unchanged count shows the second call was answered
// from a cache.
TEST(UnicodeTable, ClassificationsAreCachedPerCharacter) {
    Unicode u;
    EXPECT_EQ(TableP::findeType(u, u"\u0627"), u"01");
    const uint64_t afterType = TableP::tableReads(u);
    EXPECT_EQ(TableP::findeType(u, u"\u0627"), u"01");
    EXPECT_EQ(TableP::tableReads(u), afterType);

    EXPECT_FALSE(TableP::isEnglish(u, u"\u0627"));
    const uint64_t afterEnglish = TableP::tableReads(u);
    // The left-to-right test keeps its own cache: classifying alef as a joining type does not
    // answer isEnglish for alef.
    EXPECT_GT(afterEnglish, afterType);
    EXPECT_FALSE(TableP::isEnglish(u, u"\u0627"));
    EXPECT_EQ(TableP::tableReads(u), afterEnglish);

    // Longer texts are cached too.
    EXPECT_EQ(TableP::findeType(u, u"ab"), u"00");
    const uint64_t afterText = TableP::tableReads(u);
    EXPECT_EQ(TableP::findeType(u, u"ab"), u"00");
    EXPECT_EQ(TableP::tableReads(u), afterText);
}
