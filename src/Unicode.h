#pragma once
// The Persian shaper: a letter table with the four contextual forms of every supported
// Persian and Arabic letter, and the operations that turn logical-order text into
// visual-order presentation forms for text fields that neither join nor reorder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/String.h"

namespace rt {
class TextField;
}

class Unicode {
public:
    // With numCorrection the Persian and Arabic-Indic digits are table keys that stand for
    // ASCII digits.
    explicit Unicode(bool numCorrection = true);

    // Shapes a text of several paragraphs and breaks it into right-to-left lines that fit the
    // field, probing the field for where it wraps; the field ends with the lines joined by
    // line breaks, the logical beginning in the top line. The field must not be null.
    void fastUnicodeOnLines(rt::TextField* yourTextField, const rt::String& tex, bool detectLanguage = true);
    // The same for text with upper-case FONT tags, kept through the field's rich form; with
    // justify every line but a paragraph's last is widened with spaces.
    void HTMLfastUnicodeOnLines(rt::TextField* yourTextField, const rt::String& tex, bool justify = true);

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

    // The older layout: grows the text in the field one character at a time, cuts each line
    // at its last splitter, optionally justifies it with tatweels, and writes one centred HTML
    // paragraph per line.
    void UnicodeSet(rt::TextField* field_txt, const rt::String& tex, bool justifyFlag = false, bool autoSize_F = true,
                    bool shoHTML_f = false, const rt::String& myID = u"", const rt::String& ezafe = u"",
                    const rt::String& ezafe2 = u"");
    void justHTML(rt::TextField* field_txt, const rt::String& tex, bool autoSize_F = true);
    // One attribute (COLOR, SIZE, ALIGN or LEADING, the first flag set) of an HTML text: its
    // first value, upper case; nothing when no flag is set.
    std::optional<rt::String> getPorp(const rt::String& htm, bool color = false, bool size = false, bool align = false,
                                      bool lending = false);
    // Every value of that attribute replaced by `variable`; nothing when no flag is set.
    std::optional<rt::String> setPorp(const rt::String& htm, const rt::String& variable, bool color = false,
                                      bool size = false, bool align = false, bool lending = false);

private:
    friend struct UnicodeTestPeer;

    // How the field wraps its paragraph with hyphens in front (defined with the breakers).
    class FieldWrap;

    // Breaking one shaped paragraph (plain or rich form) into output lines.
    void plainParagraphLines(rt::TextField& field, rt::String paragraph, std::vector<rt::String>& lines);
    void richParagraphLines(rt::TextField& field, const rt::String& shaped, bool justify,
                            std::vector<rt::String>& lines);
    // The piece [begin, end) of the rich paragraph the field holds, between hard breaks, in
    // more than one line (advances_ measured); the index of each line to justify goes to
    // toJustify unless it is null.
    void richPieceLines(rt::TextField& field, size_t begin, size_t end, std::vector<size_t>* toJustify,
                        std::vector<rt::String>& lines);
    // Where the next line of the paragraph begins, when the paragraph is cut to its first `end`
    // characters: the line the field shows last once hyphens in front of the text fill it as
    // far as they can without adding a line, cut at its first splitter. 0 or less when nothing
    // is to be cut off (one line, or a field whose wrapping hyphens cannot change).
    long long nextCut(FieldWrap& wrap, size_t end) const;
    // The lowest index in `line` of any splitter; 0 when there is none.
    size_t firstSplitter(std::u16string_view line) const;
    rt::String justifyRichLine(rt::TextField& field, const rt::String& line);

    std::pair<rt::String, rt::String> htmlSplit(const rt::String& tex, long long I) const;
    long long getLastSplit(const rt::String& tex) const;
    rt::String justifyUnicode(rt::TextField* field_txt, const rt::String& matn);
    // The text with one more tatweel at a random joinable place; nullopt when there is none.
    // (The position to scan from, the second part of the pair, is always 0.)
    std::optional<std::pair<rt::String, long long>> putJUnicode(const rt::String& matn, long long I);
    // A uniformly random index below n (n > 0).
    size_t randomBelow(size_t n);

    // Joining types as bits: the first digit of the two-digit form ("joins the following
    // character") and the second ("joins the preceding one"); marks are transparent.
    static constexpr uint8_t kJoinsPreceding = 1;
    static constexpr uint8_t kJoinsFollowing = 2;
    static constexpr uint8_t kTransparent = 4;
    static constexpr int8_t kUnknown = -1;

    // One entry per UTF-16 code unit, in pages of 256 made on first write: a book's texts touch
    // a few pages (Latin, Arabic, the presentation forms), so a new shaper fills a few hundred
    // bytes instead of 64K entries per table.
    template <class T, T kAbsent>
    class UnitTable {
    public:
        T get(char16_t c) const {
            const auto& page = pages_[c >> 8];
            return page ? page[c & 0xFF] : kAbsent;
        }
        T& at(char16_t c) {
            auto& page = pages_[c >> 8];
            if (!page) {
                page = std::make_unique<T[]>(256);
                std::fill_n(page.get(), 256, kAbsent);
            }
            return page[c & 0xFF];
        }

    private:
        std::array<std::unique_ptr<T[]>, 256> pages_;
    };

    // The letter table: every key is one UTF-16 code unit, so a dense index makes each
    // look-up two array reads. Keys of any other length are simply absent.
    struct LetterTable {
        UnitTable<int16_t, -1> slot;  // code unit -> index into values, or -1
        std::vector<rt::String> values;
        std::vector<char16_t> keys;  // in the order they were first written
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
    UnitTable<int8_t, kUnknown> helperObject;
    std::unordered_map<rt::String, bool> helperObjectTexts;
    UnitTable<int8_t, kUnknown> typeHirostic;
    std::unordered_map<rt::String, uint8_t> typeHirosticTexts;
    std::mt19937 random_{std::random_device{}()};
    // The advances of the paragraph being broken (kept so that its storage is reused).
    std::vector<double> advances_;
    // How often the letter table was consulted by a classification (tests read it).
    mutable uint64_t tableReads_ = 0;
};
