// The shaping front end: one-line conversion, the digit change and the shaped-text cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CodePointTable.h"
#include "TempStoreFolder.h"
#include "UnicodeStatic.h"
#include "UnicodeStaticTestPeer.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"

using P = UnicodeStaticTestPeer;

namespace {
// Salam in logical order; its shaped form below has three units, not four, because lam and alef
// merge into one ligature and the result is written right to left.
const rt::String kStaticSalam = u"\u0633\u0644\u0627\u0645";
const rt::String kStaticSalamShaped = u"\uFEE1\uFEFC\uFEB3";

// Counts zero while the cache map has not been made, so a test can count entries before the first
// cached call without checking for null.
size_t cacheEntries() {
    auto map = P::cacheMap();
    return map ? map->entries.size() : 0;
}
}  // namespace

// Both the shaper and the store stay null until something needs them; KaafYe is one of the calls
// that does not.
TEST(UnicodeStatic, NothingIsMadeBeforeFirstUse) {
    shaper_test::TempStoreFolder folder;
    EXPECT_EQ(P::uni(), nullptr);
    EXPECT_EQ(P::store(), nullptr);
    EXPECT_EQ(P::tempID(), u"unicodTextTemp");
    EXPECT_EQ(UnicodeStatic::KaafYe(u"\u06A9"), u"\u0643");  // needs no set-up
    EXPECT_EQ(P::uni(), nullptr);
}

// The first convert makes the shaper, opens a store named after the current id and creates an
// empty map inside it, even without the cache flag.
TEST(UnicodeStatic, FirstUseMakesTheShaperAndAnEmptyCacheMap) {
    shaper_test::TempStoreFolder folder;
    EXPECT_EQ(UnicodeStatic::convert(kStaticSalam), kStaticSalamShaped);
    ASSERT_NE(P::uni(), nullptr);
    ASSERT_NE(P::store(), nullptr);
    EXPECT_EQ(P::store()->name(), u"unicodTextTemp");
    ASSERT_NE(P::cacheMap(), nullptr);
    EXPECT_EQ(cacheEntries(), 0u);
    // The shaper lives for the run.
    const auto first = P::uni();
    // A second call reuses the same shaper object instead of building a new table.
    UnicodeStatic::convert(kStaticSalam);
    EXPECT_EQ(P::uni(), first);
    // Opening the store writes nothing.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/unicodTextTemp.json"));
}

// Empty text, null, zero and false all come back empty even with the cache on, and no key is added
// for them.
TEST(UnicodeStatic, EmptyNullAndZeroGiveNothingAndCacheNothing) {
    shaper_test::TempStoreFolder folder;
    EXPECT_EQ(UnicodeStatic::convert(u"", true), u"");
    EXPECT_EQ(UnicodeStatic::convert(nullptr, true), u"");
    EXPECT_EQ(UnicodeStatic::convert(0.0, true), u"");
    EXPECT_EQ(UnicodeStatic::convert(false, true), u"");
    EXPECT_EQ(cacheEntries(), 0u);
    // Other numbers are shaped in their text form.
    EXPECT_EQ(UnicodeStatic::convert(12.0), u"12");
    // With digit change on, -1.5 becomes Persian one, the dot and Persian five, and the minus
    // moves to the far end because it is not a left-to-right character.
    EXPECT_EQ(UnicodeStatic::convert(-1.5, false, true), u"\u06F1.\u06F5-");  // "-" belongs to the right-to-left flow
}

TEST(UnicodeStatic, DigitChangeOnlyWhenAsked) {
    shaper_test::TempStoreFolder folder;
    // "page 12" with ASCII digits, and a Persian digit alone, which shaping turns to ASCII.
    const rt::String text = u"\u0635\u0641\u062D\u0647 12";
    // The Persian word comes out reversed with the space in front of it, while the ASCII number
    // stays in reading order as a left-to-right run.
    EXPECT_EQ(UnicodeStatic::convert(text, false, false), u" 12\uFEEA\uFEA4\uFED4\uFEBB");
    EXPECT_EQ(UnicodeStatic::convert(text, false, true), u" \u06F1\u06F2\uFEEA\uFEA4\uFED4\uFEBB");
    // A lone Persian digit between behs is turned into ASCII by shaping, and the digit-change flag
    // turns it back.
    EXPECT_EQ(UnicodeStatic::convert(u"\u0628\u06F5\u0628", false, false), u"\uFE8F5\uFE8F");
    EXPECT_EQ(UnicodeStatic::convert(u"\u0628\u06F5\u0628", false, true), u"\uFE8F\u06F5\uFE8F");
}

TEST(UnicodeStatic, CacheKeyFormat) {
    // The sum of the code units: 97 + 98 + 99 = 294.
    EXPECT_EQ(P::zip(u"abc"), 294u);
    EXPECT_EQ(P::zip(u""), 0u);
    // The sum wraps at 2^32.
    EXPECT_EQ(P::zip(rt::String(65538, u'\uFFFF')), static_cast<uint32_t>(65538ull * 0xFFFF % (1ull << 32)));
    // The key is width, length, first five units, last five units, sum and size; "abc" is shorter
    // than five, so it fills both text fields.
    EXPECT_EQ(P::cacheKey(100, 12, u"abc"), u"100,3,abc,abc,294,12");
    // For "abcdefgh" the first five are "abcde" and the last five are "defgh", and the sum is 97 +
    // 98 + … + 104 = 804; the width 240.5 is written out with its fraction.
    EXPECT_EQ(P::cacheKey(240.5, 0, u"abcdefgh"), u"240.5,8,abcde,defgh,804,0");
    // A comma in the text is not escaped.
    EXPECT_EQ(P::cacheKey(100, 12, u"a,b"), u"100,3,a,b,a,b,239,12");
}

// A cached convert stores its result under the key for width 100 and size 12.
TEST(UnicodeStatic, CachedConvertStoresAndReusesTheResult) {
    shaper_test::TempStoreFolder folder;
    EXPECT_EQ(UnicodeStatic::convert(kStaticSalam, true), kStaticSalamShaped);
    ASSERT_EQ(cacheEntries(), 1u);
    const rt::String key = P::cacheKey(100, 12, kStaticSalam);
    ASSERT_NE(P::cacheMap()->get(key), nullptr);
    EXPECT_EQ(std::get<rt::String>(*P::cacheMap()->get(key)), kStaticSalamShaped);
    // The stored value is returned without shaping again: change it and it comes back.
    P::cacheMap()->set(key, rt::String(u"stored"));
    // The stored value is returned as it is, with no shaping: here it is a word that shaping could
    // never produce.
    EXPECT_EQ(UnicodeStatic::convert(kStaticSalam, true), u"stored");
    // Without the cache the text is shaped.
    EXPECT_EQ(UnicodeStatic::convert(kStaticSalam, false), kStaticSalamShaped);
    // Missing values: "undefined", "" and null are shaped again (and stored again).
    for (const rt::SharedValue& missing :
         {rt::SharedValue(rt::String(u"undefined")), rt::SharedValue(rt::String()), rt::SharedValue()}) {
        // The text "undefined", the empty string and null each count as no entry, so the text is
        // shaped again and the real result overwrites them.
        P::cacheMap()->set(key, missing);
        EXPECT_EQ(UnicodeStatic::convert(kStaticSalam, true), kStaticSalamShaped);
        EXPECT_EQ(std::get<rt::String>(*P::cacheMap()->get(key)), kStaticSalamShaped);
    }
}

TEST(UnicodeStatic, TextsThatShareAKeyShareTheResult) {
    shaper_test::TempStoreFolder folder;
    // Same length, same first and last five characters, same sum: only the middle differs.
    const rt::String a = u"abcde\u0628\u067Efghij";
    const rt::String b = u"abcde\u067E\u0628fghij";
    const rt::String shapedA = UnicodeStatic::convert(a, true);
    // So the second text gets the first one's cached result, and only an uncached convert shows
    // that their shaped forms differ.
    EXPECT_EQ(UnicodeStatic::convert(b, true), shapedA);
    EXPECT_NE(UnicodeStatic::convert(b, false), shapedA);
}

TEST(UnicodeStatic, CachedResultsOutliveTheRun) {
    shaper_test::TempStoreFolder folder;
    // Storing an entry writes the store file, which opening the store does not do.
    UnicodeStatic::convert(kStaticSalam, true, true);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/unicodTextTemp.json"));
    // Dropping the open stores makes getLocal read the file back, so the entry under "unicodetemp"
    // must have reached disk.
    rt::SharedObject::forgetOpenStores();
    auto reopened = rt::SharedObject::getLocal(u"unicodTextTemp");
    auto map = reopened->data().object(u"unicodetemp");
    ASSERT_NE(map, nullptr);
    const rt::SharedValue* v = map->get(P::cacheKey(100, 12, kStaticSalam));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::get<rt::String>(*v), kStaticSalamShaped);
}

TEST(UnicodeStatic, AFailingCacheWriteStillGivesTheShapedText) {
    shaper_test::TempStoreFolder folder;
    // The store folder is a file: nothing can be written there.
    const std::string blocked = folder.path() + "/blocked";
    // A plain file in place of the folder makes every write fail.
    std::ofstream(blocked) << "x";
    rt::SharedObject::setStorageFolder(blocked);
    rt::TraceCapture cap;
    // The shaped text is still returned, and the failure shows up as exactly one warning, not a
    // trace.
    EXPECT_EQ(UnicodeStatic::convert(kStaticSalam, true), kStaticSalamShaped);
    EXPECT_TRUE(cap.traces().empty());
    EXPECT_EQ(cap.warnings().size(), 1u);
}

TEST(UnicodeStatic, ResetTempEmptiesTheMap) {
    shaper_test::TempStoreFolder folder;
    UnicodeStatic::convert(kStaticSalam, true);
    ASSERT_EQ(cacheEntries(), 1u);
    // resetTemp removes every entry from the map.
    UnicodeStatic::resetTemp();
    EXPECT_EQ(cacheEntries(), 0u);
}

TEST(UnicodeStatic, ClearMyTempDeletesTheStoreAndClosesTheCache) {
    shaper_test::TempStoreFolder folder;
    UnicodeStatic::convert(kStaticSalam, true);
    const std::string file = folder.path() + "/unicodTextTemp.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto shaper = P::uni();
    // clearMyTemp deletes the store file and drops the store, but keeps the shaper.
    UnicodeStatic::clearMyTemp(u"unicodTextTemp");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(P::store(), nullptr);
    EXPECT_EQ(P::uni(), shaper);
    // Reopening the store by name finds no data, so nothing of the old cache is left on disk.
    EXPECT_TRUE(rt::SharedObject::getLocal(u"unicodTextTemp")->data().entries.empty());
    // While closed, the cache neither answers nor stores; shaping goes on.
    EXPECT_EQ(UnicodeStatic::convert(kStaticSalam, true), kStaticSalamShaped);
    EXPECT_EQ(P::store(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(UnicodeStatic, SetIDSwitchesStoreAndShaper) {
    shaper_test::TempStoreFolder folder;
    UnicodeStatic::convert(kStaticSalam, true);
    const auto oldShaper = P::uni();
    // setID changes the id, builds a new shaper and opens a store under the new name with an empty
    // map.
    UnicodeStatic::setID(u"otherStore");
    EXPECT_EQ(P::tempID(), u"otherStore");
    EXPECT_NE(P::uni(), oldShaper);
    EXPECT_EQ(P::store()->name(), u"otherStore");
    EXPECT_EQ(cacheEntries(), 0u);
    UnicodeStatic::convert(u"\u0628", true);
    // The next cached convert writes its entry to the new store's file.
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/otherStore.json"));
    EXPECT_EQ(cacheEntries(), 1u);
}

TEST(UnicodeStatic, SetIDRefusesANameThatIsAPath) {
    shaper_test::TempStoreFolder folder;
    // A name with ".." or "/" throws, and nothing is created in the store folder.
    EXPECT_THROW(UnicodeStatic::setID(u"../elsewhere"), rt::Error);
    EXPECT_THROW(UnicodeStatic::setID(u"a/b"), rt::Error);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(UnicodeStatic, KaafYeAndNumberCorrection) {
    shaper_test::TempStoreFolder folder;
    // KaafYe turns keheh into kaf and Farsi yeh into Arabic yeh, and leaves gaf, kaf, yeh and
    // Latin text unchanged.
    EXPECT_EQ(UnicodeStatic::KaafYe(u"\u06A9\u06CC\u06AF\u064A\u0643 x"), u"\u0643\u064A\u06AF\u064A\u0643 x");
    // Persian and Arabic-Indic digits both become ASCII, and this call makes the shaper if it does
    // not exist yet.
    EXPECT_EQ(UnicodeStatic::numberCorrection(u"\u06F1\u06F2\u0663a"), u"123a");
    EXPECT_NE(P::uni(), nullptr);
}
