/*
 * Gives tests static entry points into the private members of Unicode: the MES-prefixed
 * classification and lookup helpers, line splitting and justification, the MESlistChr table with
 * its read counter, the random engine and the splitters list. Each function passes its arguments
 * through unchanged and returns the member's result, so a test calls UnicodeTestPeer::name(u, ...)
 * on an instance it owns.
 */
#pragma once
// Reaches the shaper's private classification and its caches from the tests.
#include <cstdint>
#include <vector>

#include "Unicode.h"

struct UnicodeTestPeer {
    static rt::String findeType(Unicode& u, const rt::String& ch) { return u.MESfindeType(ch); }
    static bool isEnglish(Unicode& u, const rt::String& megh) { return u.MESisEnglish(megh); }
    // The default u"-1" is handed to MESbekesh unchanged, so a call without a second argument
    // matches calling the member with that string.
    static rt::String bekesh(Unicode& u, const rt::String& character, const rt::String& no = u"-1") {
        return u.MESbekesh(character, no);
    }
    // When no separator is given, the default is a single space, passed straight to getChars.
    static std::vector<long long> getChars(const Unicode& u, const rt::String& parag, const rt::String& chr = u" ") {
        return u.getChars(parag, chr);
    }
    static size_t tableSize(const Unicode& u) { return u.MESlistChr.size(); }
    // Returns whatever find gives for the key, as a pointer into the table rather than a copy.
    static const rt::String* tableValue(const Unicode& u, char16_t key) { return u.MESlistChr.find(key); }
    // Reads the counter as it is, so a test can compare it before and after a call to count table
    // lookups.
    static uint64_t tableReads(const Unicode& u) { return u.tableReads_; }
    static std::pair<rt::String, rt::String> htmlSplit(const Unicode& u, const rt::String& tex, long long I) {
        return u.htmlSplit(tex, I);
    }
    static long long getLastSplit(const Unicode& u, const rt::String& tex) { return u.getLastSplit(tex); }
    static std::optional<std::pair<rt::String, long long>> putJUnicode(Unicode& u, const rt::String& matn,
                                                                       long long I) {
        return u.putJUnicode(matn, I);
    }
    static rt::String justifyUnicode(Unicode& u, rt::TextField* f, const rt::String& matn) {
        return u.justifyUnicode(f, matn);
    }
    static rt::String justifyRichLine(Unicode& u, rt::TextField& f, const rt::String& line) {
        return u.justifyRichLine(f, line);
    }
    // Reseeding with a fixed value lets a test repeat any result that depends on random_.
    static void seed(Unicode& u, unsigned s) { u.random_.seed(s); }
    static const std::vector<rt::String>& splitters(const Unicode& u) { return u.splitters; }
};
