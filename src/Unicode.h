#pragma once
// The Persian shaper: a letter table with the four contextual forms of every supported
// Persian and Arabic letter, and the operations that turn logical-order text into
// visual-order presentation forms for text fields that neither join nor reorder.
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "platform/core/String.h"

class Unicode {
public:
    // With numCorrection the Persian and Arabic-Indic digits are table keys that stand for
    // ASCII digits.
    explicit Unicode(bool numCorrection = true);

    // One line in logical order to presentation forms in visual order (the string's first
    // character is the visual left end). style 1 or 3: the line continues a word before it;
    // style 2 or 3: the word goes on after it.
    rt::String toUnicode(const rt::String& ch, int style = 0);
    // Persian and Arabic-Indic digits to ASCII.
    rt::String numCorrection(const rt::String& str) const;
    // ASCII digits to the family whose zero is the first character of `zero`.
    rt::String NumberChange(const rt::String& str, const rt::String& zero = u"\u06F0") const;
    // CR becomes LF, then each LF LF pair becomes one LF.
    rt::String entersCorrection(const rt::String& str) const;
    // Normalisation before shaping: alef + madda, Farsi yeh, ZWNJ and RLM.
    rt::String farsiCorrection(const rt::String& str) const;
    // One paragraph with upper-case FONT tags: each piece shaped on its own, the pieces in
    // reverse order, the tags kept around their runs.
    rt::String HTMLUnicode(const rt::String& tex);

private:
    friend struct UnicodeTestPeer;

    // Joining types as bits: the first digit of the two-digit form ("joins the following
    // character") and the second ("joins the preceding one"); marks are transparent.
    static constexpr uint8_t kJoinsPreceding = 1;
    static constexpr uint8_t kJoinsFollowing = 2;
    static constexpr uint8_t kTransparent = 4;
    static constexpr int8_t kUnknown = -1;

    // The letter table: every key is one UTF-16 code unit, so a dense index makes each
    // look-up one array read. Keys of any other length are simply absent.
    struct LetterTable {
        std::vector<int16_t> slot;          // code unit -> index into values, or -1
        std::vector<rt::String> values;
        std::vector<char16_t> keys;         // in the order they were first written
        void set(char16_t key, const rt::String& value);
        const rt::String* find(char16_t key) const;
        size_t size() const { return keys.size(); }
    };

    std::vector<long long> getChars(const rt::String& parag, const rt::String& chr = u" ") const;
    bool MESisEnglish(const rt::String& megh);
    rt::String MESfindeType(const rt::String& ch);
    // no = "-1": `character` is a whole left-to-right run; otherwise a form code.
    rt::String MESbekesh(const rt::String& character, const rt::String& no = u"-1");

    const rt::String* lookUp(const rt::String& key) const;
    uint8_t typeOfUnit(char16_t c);
    uint8_t typeOfText(const rt::String& ch);
    uint8_t typeFromTable(const rt::String* value) const;
    bool isEnglishUnit(char16_t c);
    static rt::String typeToString(uint8_t type);

    std::vector<rt::String> splitters;
    rt::String adad;
    rt::String estesna;
    LetterTable MESlistChr;
    // The two classification caches, each in two parts: one entry per code unit for single
    // characters, and a map for every other text (a surrogate pair, the empty text).
    std::vector<int8_t> helperObject;
    std::unordered_map<rt::String, bool> helperObjectTexts;
    std::vector<int8_t> typeHirostic;
    std::unordered_map<rt::String, uint8_t> typeHirosticTexts;
    // How often the letter table was consulted by a classification (tests read it).
    mutable uint64_t tableReads_ = 0;
};
