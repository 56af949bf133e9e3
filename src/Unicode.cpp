#include "Unicode.h"

#include <algorithm>
#include <limits>

#include "UnicodeLaCorrector.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextModel.h"

namespace {

struct LetterForms {
    char16_t key, isolated, final_, medial, initial;
};

// Letters with their isolated, final, medial and initial forms. A right-joining letter
// repeats its final form as medial and its isolated form as initial; a few letters show
// themselves (or hamza) when they stand alone, and the medial Farsi yeh is the Arabic
// yeh's, which draws the same.
constexpr LetterForms kLetters[] = {
    {0x067E, 0xFB56, 0xFB57, 0xFB59, 0xFB58},  // peh
    {0x0636, 0xFEBD, 0xFEBE, 0xFEC0, 0xFEBF},  // dad
    {0x0635, 0xFEB9, 0xFEBA, 0xFEBC, 0xFEBB},  // sad
    {0x062B, 0xFE99, 0xFE9A, 0xFE9C, 0xFE9B},  // theh
    {0x0642, 0xFED5, 0xFED6, 0xFED8, 0xFED7},  // qaf
    {0x0641, 0xFED1, 0xFED2, 0xFED4, 0xFED3},  // feh
    {0x063A, 0xFECD, 0xFECE, 0xFED0, 0xFECF},  // ghain
    {0x0639, 0xFEC9, 0xFECA, 0xFECC, 0xFECB},  // ain
    {0x0647, 0x0647, 0xFEEA, 0xFEEC, 0xFEEB},  // heh
    {0x062E, 0xFEA5, 0xFEA6, 0xFEA8, 0xFEA7},  // khah
    {0x062D, 0xFEA1, 0xFEA2, 0xFEA4, 0xFEA3},  // hah
    {0x062C, 0xFE9D, 0xFE9E, 0xFEA0, 0xFE9F},  // jeem
    {0x0686, 0xFB7A, 0xFB7B, 0xFB7D, 0xFB7C},  // tcheh
    {0x0698, 0xFB8A, 0xFB8B, 0xFB8B, 0xFB8A},  // jeh
    {0x0634, 0xFEB5, 0xFEB6, 0xFEB8, 0xFEB7},  // sheen
    {0x0633, 0xFEB1, 0xFEB2, 0xFEB4, 0xFEB3},  // seen
    {0x06CC, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE},  // Farsi yeh
    {0x0649, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE},  // alef maksura
    {0x064A, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE},  // yeh
    {0x06CE, 0x06CE, 0xFBFD, 0xFEF4, 0xFBFE},  // yeh with small v
    {0x0628, 0xFE8F, 0xFE90, 0xFE92, 0xFE91},  // beh
    {0x0644, 0xFEDD, 0xFEDE, 0xFEE0, 0xFEDF},  // lam
    {0x06B5, 0x06B5, 0xFEDE, 0xFEE0, 0xFEDF},  // lam with small v
    {0x0627, 0xFE8D, 0xFE8E, 0xFE8E, 0xFE8D},  // alef
    {0x062A, 0xFE95, 0xFE96, 0xFE98, 0xFE97},  // teh
    {0x0646, 0xFEE5, 0xFEE6, 0xFEE8, 0xFEE7},  // noon
    {0x0645, 0xFEE1, 0xFEE2, 0xFEE4, 0xFEE3},  // meem
    {0x0638, 0xFEC5, 0xFEC6, 0xFEC8, 0xFEC7},  // zah
    {0x0637, 0xFEC1, 0xFEC2, 0xFEC4, 0xFEC3},  // tah
    {0x0632, 0xFEAF, 0xFEB0, 0xFEB0, 0xFEAF},  // zain
    {0x0631, 0xFEAD, 0xFEAE, 0xFEAE, 0xFEAD},  // reh
    {0x0695, 0x0695, 0xFEAE, 0xFEAE, 0xFEAD},  // reh with small v below
    {0x0630, 0xFEAB, 0xFEAC, 0xFEAC, 0xFEAB},  // thal
    {0x062F, 0xFEA9, 0xFEAA, 0xFEAA, 0xFEA9},  // dal
    {0x0626, 0x0621, 0xFE8A, 0xFE8C, 0xFE8B},  // yeh with hamza above
    {0x0648, 0xFEED, 0xFEEE, 0xFEEE, 0xFEED},  // waw
    {0x06C6, 0x06C6, 0xFEEE, 0xFEEE, 0x06C6},  // oe
    {0x06A9, 0xFB8E, 0xFB8F, 0xFB91, 0xFB90},  // keheh
    {0x0643, 0xFB8E, 0xFB8F, 0xFB91, 0xFB90},  // kaf, drawn as keheh
    {0x06AF, 0xFB92, 0xFB93, 0xFB95, 0xFB94},  // gaf
    {0x0622, 0xFE81, 0xFE82, 0xFE82, 0xFE81},  // alef with madda
    {0x0623, 0xFE83, 0xFE84, 0xFE84, 0xFE83},  // alef with hamza above
    {0x0625, 0xFE87, 0xFE88, 0xFE88, 0xFE87},  // alef with hamza below
    {0x0624, 0xFE85, 0xFE86, 0xFE86, 0xFE85},  // waw with hamza above
    {0x06C0, 0xFBA4, 0xFBA5, 0xFBA5, 0xFEEB},  // heh with yeh above
    {0x0629, 0xFE93, 0xFE94, 0xFEEC, 0xFEEB},  // teh marbuta, joined with heh's forms
};

constexpr char16_t kTatweel = 0x0640;
constexpr char16_t kFirstMark = 0x064B;  // fathatan .. shadda
constexpr char16_t kLastMark = 0x0651;

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The value of `s` at `k` as the content's charAt sees it: out of range reads as the empty
// text, which equals itself (-1 here) and no character.
int charCodeOr(const rt::String& s, size_t k) {
    return k < s.size() ? static_cast<int>(s[k]) : -1;
}

// Form code -> position in a seven-character value; anything else -> -1.
int formPosition(const rt::String& no) {
    if (no == u"01") return 2;
    if (no == u"10") return 6;
    if (no == u"00") return 0;
    if (no == u"11") return 4;
    return -1;
}

// The output character for a letter value at a form position (bits as in the class).
char16_t formAt(const rt::String& value, int at) {
    if (at >= 0 && static_cast<size_t>(at) < value.size()) return value[static_cast<size_t>(at)];
    return value.back();
}

}  // namespace

void Unicode::LetterTable::set(char16_t key, const rt::String& value) {
    int16_t& s = slot.at(key);
    if (s >= 0) {
        values[static_cast<size_t>(s)] = value;
        return;
    }
    s = static_cast<int16_t>(values.size());
    values.push_back(value);
    keys.push_back(key);
}

const rt::String* Unicode::LetterTable::find(char16_t key) const {
    const int16_t s = slot.get(key);
    return s < 0 ? nullptr : &values[static_cast<size_t>(s)];
}

Unicode::Unicode(bool numCorrection) {
    // The digit families, the replacement character and the Arabic percent sign always read
    // left to right; only membership matters.
    adad =
        u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"
        u"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9\uFFFD\u066A";
    // Below the left-to-right limit, yet part of the right-to-left flow.
    estesna = u"-[]\u00BB\u00AB)(\"/\\:";
    splitters = {u",", u".", u" ", u"-", u":"};

    for (const LetterForms& l : kLetters) {
        // Positions 1, 3 and 5 are fillers that nothing reads.
        const char16_t filler = l.key == 0x06C0 ? u' ' : (l.medial == l.final_ ? 0xFE97 : 0xFE98);
        MESlistChr.set(l.key, rt::String{l.isolated, u' ', l.final_, filler, l.medial, filler, l.initial});
    }
    MESlistChr.set(0x061F, u"\u061F");
    MESlistChr.set(kTatweel, rt::String(6, kTatweel));
    // Brackets face the other way once the line is reversed.
    MESlistChr.set(u'[', u"]");
    MESlistChr.set(u']', u"[");
    MESlistChr.set(u'(', u")");
    MESlistChr.set(u')', u"(");
    MESlistChr.set(0x066A, u"%");
    for (char16_t mark = kFirstMark; mark <= kLastMark; ++mark) MESlistChr.set(mark, rt::String(2, mark));
    MESlistChr.set(u',', u",");
    if (numCorrection) {
        for (char16_t d = 0; d < 10; ++d) MESlistChr.set(static_cast<char16_t>(0x06F0 + d), rt::String(1, u'0' + d));
        for (char16_t code : {0x0664, 0x0665, 0x0666, 0x0667, 0x0668, 0x0669, 0x0663, 0x0662, 0x0661, 0x0660})
            MESlistChr.set(code, rt::String(1, static_cast<char16_t>(u'0' + (code - 0x0660))));
    }
    MESlistChr.set(u',', u"\u060C");
}

// ---------------------------------------------------------------------------------------
// Classification

const rt::String* Unicode::lookUp(const rt::String& key) const {
    if (key.size() != 1) return nullptr;
    const rt::String* v = MESlistChr.find(key[0]);
    // An empty value would not count as an entry; the table has none.
    return v && !v->empty() ? v : nullptr;
}

uint8_t Unicode::typeFromTable(const rt::String* founded) const {
    ++tableReads_;
    if (!founded) return 0;
    const rt::String& f = *founded;
    if (f.size() == 6 && charCodeOr(f, 2) == charCodeOr(f, 1)) return kJoinsFollowing | kJoinsPreceding;
    if (f.size() == 1) return 0;
    if (f.size() == 2) return kTransparent;
    if (charCodeOr(f, 4) == charCodeOr(f, 2)) return kJoinsPreceding;  // medial = final: "01"
    if (charCodeOr(f, 4) == charCodeOr(f, 6)) return kJoinsFollowing;  // medial = initial: "10"
    if (charCodeOr(f, 0) == charCodeOr(f, 4)) return 0;                // isolated = medial
    return kJoinsFollowing | kJoinsPreceding;
}

uint8_t Unicode::typeOfUnit(char16_t c) {
    int8_t& cached = typeHirostic.at(c);
    if (cached == kUnknown) {
        const rt::String* v = MESlistChr.find(c);
        cached = static_cast<int8_t>(typeFromTable(v && !v->empty() ? v : nullptr));
    }
    return static_cast<uint8_t>(cached);
}

uint8_t Unicode::typeOfText(const rt::String& ch) {
    if (ch.size() == 1) return typeOfUnit(ch[0]);
    auto it = typeHirosticTexts.find(ch);
    if (it != typeHirosticTexts.end()) return it->second;
    const uint8_t t = typeFromTable(lookUp(ch));
    typeHirosticTexts.emplace(ch, t);
    return t;
}

rt::String Unicode::typeToString(uint8_t type) {
    if (type & kTransparent) return u"-";
    return rt::String{(type & kJoinsFollowing) ? u'1' : u'0', (type & kJoinsPreceding) ? u'1' : u'0'};
}

rt::String Unicode::MESfindeType(const rt::String& ch) {
    return typeToString(typeOfText(ch));
}

bool Unicode::isEnglishUnit(char16_t c) {
    int8_t& cached = helperObject.at(c);
    if (cached == kUnknown) {
        ++tableReads_;
        const bool key = lookUp(rt::String(1, c)) != nullptr;
        const bool english =
            (!key && c < 1417 && estesna.find(c) == rt::String::npos) || adad.find(c) != rt::String::npos;
        cached = english ? 1 : 0;
    }
    return cached == 1;
}

bool Unicode::MESisEnglish(const rt::String& megh) {
    if (megh.size() == 1) return isEnglishUnit(megh[0]);
    auto it = helperObjectTexts.find(megh);
    if (it != helperObjectTexts.end()) return it->second;
    ++tableReads_;
    // The code of the first character of an empty text is not a number, so it never
    // passes the limit; the empty text occurs in every text, so it is in the digit set.
    const bool english =
        (lookUp(megh) == nullptr && !megh.empty() && megh[0] < 1417 && rt::indexOf(estesna, megh) < 0) ||
        rt::indexOf(adad, megh) >= 0;
    helperObjectTexts.emplace(megh, english);
    return english;
}

rt::String Unicode::MESbekesh(const rt::String& character, const rt::String& no) {
    const rt::String* str = lookUp(character);
    if (no == u"-1") return (str && str->size() == 1) ? *str : character;
    const int at = formPosition(no);
    if (!str) return character;
    return rt::String(1, formAt(*str, at));
}

// ---------------------------------------------------------------------------------------
// Shaping

rt::String Unicode::toUnicode(const rt::String& ch0, int style) {
    if (ch0.empty()) return rt::String();
    const rt::String ch = farsiCorrection(ch0);
    if (ch.empty()) return ch;
    const size_t n = ch.size();

    // Every unit is put in front of everything output before it. Each input unit gives
    // exactly one output unit (a run or a surrogate pair keeps its length, a letter becomes
    // one form), so the line is written from its end towards its start into storage of the
    // final size: a piece written that way keeps its own order (a left-to-right run, or the
    // two halves of a surrogate pair) and lands in front of the pieces before it.
    rt::String out(n, u'\0');
    char16_t* const begin = out.data();
    char16_t* dst = begin + n;
    const char16_t* const src = ch.data();
    size_t runStart = 0;
    size_t runLength = 0;
    auto flushRun = [&]() {
        if (runLength == 1) {
            const rt::String* v = MESlistChr.find(src[runStart]);
            if (v && v->size() == 1) {
                *--dst = (*v)[0];
                runLength = 0;
                return;
            }
        }
        dst -= runLength;
        std::copy(src + runStart, src + runStart + runLength, dst);
        runLength = 0;
    };

    // The neighbour searches carried from one character to the next: `precedingType` is the
    // nearest type before position `precedingOf` that is not a mark; `followingAt` is where
    // the last forward search stopped (a unit that is not a mark, or the end), everything
    // between the character it started from and there being marks.
    size_t precedingOf = n;
    uint8_t precedingType = 0;
    size_t followingAt = 0;
    uint8_t followingType = 0;
    for (size_t i = 0; i < n;) {
        // A surrogate pair is one character: it moves as a whole and is never split. Both
        // halves are outside the table, so its joining type is the one a lone half has and
        // the neighbour search below may step over it unit by unit.
        const size_t len = (isHighSurrogate(ch[i]) && i + 1 < n && isLowSurrogate(ch[i + 1])) ? 2 : 1;
        if (len == 1 && isEnglishUnit(ch[i])) {
            if (runLength == 0) runStart = i;
            ++runLength;
            ++i;
            continue;
        }
        flushRun();

        if (len == 2) {
            dst -= 2;
            dst[0] = src[i];
            dst[1] = src[i + 1];
            i += 2;
            continue;
        }

        const char16_t c = ch[i];
        const uint8_t current = typeOfUnit(c);
        // The nearest neighbours that are not marks; before the start and past the end
        // stands nothing, which joins nothing. A run of marks shares its neighbours, so each
        // search is done once per run and carried along it: searching again for every mark
        // would make shaping quadratic in the length of the run.
        uint8_t preceding = 0;
        if (precedingOf == i) {
            preceding = precedingType;
        } else {
            for (size_t k = i; k > 0; --k) {
                const uint8_t t = typeOfUnit(ch[k - 1]);
                if (!(t & kTransparent)) {
                    preceding = t;
                    break;
                }
            }
        }
        precedingOf = i + 1;
        precedingType = (current & kTransparent) ? preceding : current;
        if (i >= followingAt) {
            followingAt = i + 1;
            while (followingAt < n && (typeOfUnit(ch[followingAt]) & kTransparent)) ++followingAt;
            followingType = followingAt < n ? typeOfUnit(ch[followingAt]) : 0;
        }
        uint8_t following = followingType;
        if (i == 0 && (style == 1 || style == 3)) preceding = kJoinsFollowing | kJoinsPreceding;
        if (i + 1 == n && (style == 2 || style == 3)) following = kJoinsFollowing | kJoinsPreceding;

        bool joinsFollowing;
        bool joinsPreceding;
        if (current & kTransparent) {
            joinsFollowing = (preceding & kJoinsPreceding) != 0;
            joinsPreceding = (following & kJoinsFollowing) != 0;
        } else {
            joinsFollowing = (following & kJoinsPreceding) && (current & kJoinsFollowing);
            joinsPreceding = (current & kJoinsPreceding) && (preceding & kJoinsFollowing);
        }
        const rt::String* value = MESlistChr.find(c);
        if (!value || value->empty()) {
            *--dst = c;
        } else {
            const int at = joinsFollowing ? (joinsPreceding ? 4 : 6) : (joinsPreceding ? 2 : 0);
            *--dst = formAt(*value, at);
        }
        ++i;
    }
    flushRun();
    return UnicodeLaCorrector::laCorrection(std::move(out));
}

rt::String Unicode::HTMLUnicode(const rt::String& texIn) {
    rt::String tex = texIn;
    // Pieces in reading order; each is put in front of the ones before it.
    std::vector<rt::String> pieces;
    static const rt::String kOpen = u"<FONT";
    static const rt::String kClose = u"</FONT>";
    while (true) {
        const size_t open = tex.find(kOpen);
        if (open == rt::String::npos) break;
        const size_t tagEnd = tex.find(u'>', open);
        // An opening tag that never ends is not a tag: the rest is shaped as text.
        if (tagEnd == rt::String::npos) break;
        pieces.push_back(toUnicode(tex.substr(0, open), 0));
        rt::String tag = tex.substr(open, tagEnd - open + 1);
        tex.erase(0, tagEnd + 1);
        const size_t close = tex.find(kClose);
        rt::String inner;
        if (close == rt::String::npos) {
            // A run without its closing tag takes the rest of the paragraph and is closed.
            inner = tex;
            tex.clear();
        } else {
            inner = tex.substr(0, close);
            tex.erase(0, close + kClose.size());
        }
        pieces.push_back(tag + toUnicode(inner, 0) + kClose);
    }
    rt::String out = toUnicode(tex, 0);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
    return out;
}

// ---------------------------------------------------------------------------------------
// Text helpers

rt::String Unicode::farsiCorrection(const rt::String& str) const {
    // The four replacements, in order: alef + combining madda, Farsi yeh to Arabic yeh (the
    // same table value), and the zero width non-joiner and right-to-left mark to spaces.
    // None of them makes or breaks a match of another, so one scan does all four.
    // The result is never longer than the text: it is written through a pointer into storage
    // sized once, and cut to length at the end.
    const size_t n = str.size();
    rt::String out(n, u'\0');
    const char16_t* in = str.data();
    char16_t* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == 0x0627 && i + 1 < n && in[i + 1] == 0x0653) {
            *o++ = 0x0622;
            ++i;
        } else if (c == 0x06CC) {
            *o++ = 0x064A;
        } else if (c == 0x200C || c == 0x200F) {
            *o++ = u' ';
        } else {
            *o++ = c;
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

rt::String Unicode::entersCorrection(const rt::String& str) const {
    rt::String lf = str;
    std::replace(lf.begin(), lf.end(), u'\r', u'\n');
    return rt::replaceAll(lf, u"\n\n", u"\n");
}

std::vector<long long> Unicode::getChars(const rt::String& parag, const rt::String& chr) const {
    std::vector<long long> founded;
    long long f = 0;
    int cnt = -1;
    while (true) {
        f = rt::indexOf(parag, chr, f + 1);
        if (f < 0 || cnt >= 100) break;
        ++cnt;
        founded.push_back(f);
    }
    return founded;
}

rt::String Unicode::NumberChange(const rt::String& str, const rt::String& zero) const {
    // Ten replacements in turn: digit i becomes the character at zero + i (16-bit, as a
    // character code is). A replacement may itself be a later digit, so each ASCII digit's
    // final character is found by running the ten steps on it alone; other characters never
    // change.
    const bool noZero = zero.empty();  // no first character: every digit becomes U+0000
    char16_t finalOf[10];
    for (int d = 0; d < 10; ++d) {
        char16_t c = static_cast<char16_t>(u'0' + d);
        for (int step = 0; step < 10; ++step) {
            if (c == u'0' + step) c = noZero ? char16_t(0) : static_cast<char16_t>(zero[0] + step);
        }
        finalOf[d] = c;
    }
    rt::String out = str;
    for (char16_t& c : out)
        if (c >= u'0' && c <= u'9') c = finalOf[c - u'0'];
    return out;
}

rt::String Unicode::numCorrection(const rt::String& str) const {
    rt::String out = str;
    for (char16_t& c : out) {
        if (c >= 0x06F0 && c <= 0x06F9)
            c = static_cast<char16_t>(u'0' + (c - 0x06F0));
        else if (c >= 0x0660 && c <= 0x0669)
            c = static_cast<char16_t>(u'0' + (c - 0x0660));
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Line breaking by probing the field

namespace {

constexpr int kPlainPassCap = 1000;
constexpr int kRichPassCap = 10000;
// Far more hyphens than any line holds: a field whose line count has not changed by then
// never will (its hyphens take no room), and the rest of the paragraph becomes one line.
constexpr size_t kProbeCap = 5000;
constexpr int kJustifyCap = 100;

const rt::String kXmlSpace = u"<flashrichtext version=\"1\"><textformat>( )</textformat></flashrichtext>";
const rt::String kEnterXml = u"<flashrichtext version=\"1\"><textformat>(\n)</textformat></flashrichtext>";

// A cut must never fall between the two halves of a surrogate pair: it moves back one unit
// so that the pair stays on the line that begins there.
size_t keepPairTogether(std::u16string_view text, size_t pos) {
    if (pos > 0 && pos < text.size() && isHighSurrogate(text[pos - 1]) && isLowSurrogate(text[pos])) return pos - 1;
    return pos;
}

}  // namespace

size_t Unicode::firstSplitter(std::u16string_view line) const {
    size_t cut = std::u16string_view::npos;
    for (const rt::String& s : splitters) {
        const size_t p = line.find(s);
        if (p != std::u16string_view::npos && p < cut) cut = p;
    }
    return cut == std::u16string_view::npos ? 0 : cut;
}

// The field lays its text out greedily from the string's first character, so where its last
// line begins depends on every line before it. A breaking pass asks that of the paragraph cut
// to its first `end` characters with h hyphens in front, for h = 1, 2, ... until the field
// shows one line more; laying each of those out in the field costs the whole remainder, and a
// long paragraph has as many passes as lines. Instead the field's own wrapping
// (TextLayout::wrap) is run on hyphens + the whole paragraph once for each h, on the advances
// the field measured once, keeping the index each line's end was decided on: a cut to `end`
// only ends the wrapping at the first line that decides on a character at or past `end` (a
// character before `end` reads the same in both texts).
class Unicode::FieldWrap {
public:
    // The characters [begin, end) of the field's text, with the advances the field gives the
    // whole text (TextField::measure).
    FieldWrap(const rt::TextField& field, const std::vector<double>& advances, size_t begin, size_t end)
        : text_(std::u16string_view(field.text()).substr(begin, end - begin)),
          advance_(advances.data() + begin),
          hyphen_(field.layout().metrics(field.defaultCharFormat()).advance(u'-')),
          wrap_(field.boxWidth() - 2 * rt::TextLayout::kGutter),
          wordWrap_(field.wordWrap()) {}

    std::u16string_view text() const { return text_; }
    // Whether hyphens in front can move the words at all.
    bool wordWrap() const { return wordWrap_; }
    // The number of lines of `hyphens` hyphens + the first `end` characters.
    int numLines(size_t hyphens, size_t end) { return static_cast<int>(lastLine(hyphens, end)) + 1; }
    // Where their last line begins, in the paragraph's indexes (below 0: among the hyphens).
    long long lastLineStart(size_t hyphens, size_t end) { return lines(hyphens).start[lastLine(hyphens, end)]; }

private:
    static constexpr long long kNever = std::numeric_limits<long long>::max();
    struct Lines {
        std::vector<long long> start;
        // The highest index any line up to this one was decided on: the first line at or past
        // `end` is the last line of the cut text.
        std::vector<long long> decided;
    };

    size_t lastLine(size_t hyphens, size_t end) {
        const Lines& l = lines(hyphens);
        const auto it = std::lower_bound(l.decided.begin(), l.decided.end(), static_cast<long long>(end));
        return static_cast<size_t>(it - l.decided.begin());
    }

    const Lines& lines(size_t hyphens) {
        if (hyphens >= byHyphens_.size()) byHyphens_.resize(hyphens + 1);
        std::optional<Lines>& cached = byHyphens_[hyphens];
        if (cached) return *cached;
        Lines& out = cached.emplace();
        // Hyphens in front add a line or two at most to those of the text alone.
        const size_t expected = hyphens == 0 ? 8 : byHyphens_[0]->start.size() + 2;
        out.start.reserve(expected);
        out.decided.reserve(expected);
        const size_t h = hyphens;
        const long long shift = static_cast<long long>(h);
        // The text and advances are captured by value: members read through `this` would be
        // read again for every character.
        rt::TextLayout::wrap(
            h + text_.size(), wordWrap_, wrap_,
            [h, text = text_.data()](size_t i) { return i < h ? u'-' : text[i - h]; },
            [h, advance = advance_, hyphen = hyphen_](size_t i, char32_t) { return i < h ? hyphen : advance[i - h]; },
            [&](size_t start, size_t, double, size_t decidedOn) {
                out.start.push_back(static_cast<long long>(start) - shift);
                const long long d =
                    decidedOn == rt::TextLayout::kLastLine ? kNever : static_cast<long long>(decidedOn) - shift;
                out.decided.push_back(out.decided.empty() ? d : std::max(out.decided.back(), d));
            });
        return out;
    }

    std::u16string_view text_;
    const double* advance_;  // of the character that begins at each index of text_
    double hyphen_;
    double wrap_;
    bool wordWrap_;
    std::vector<std::optional<Lines>> byHyphens_;
};

long long Unicode::nextCut(FieldWrap& wrap, size_t end) const {
    const int lineCount = wrap.numLines(0, end);
    // Hyphens in front of the text move its words only in a field that wraps them; in any
    // other field a paragraph with a hard break would never change its line count.
    if (lineCount <= 1 || !wrap.wordWrap()) return 0;
    // The most hyphens that still leave the line count as it is; far more than any line holds
    // means that they take no room, and the rest of the paragraph becomes one line.
    size_t hyphens = 0;
    do {
        if (hyphens >= kProbeCap) return 0;
        ++hyphens;
    } while (wrap.numLines(hyphens, end) == lineCount);
    --hyphens;
    const long long start = wrap.lastLineStart(hyphens, end);
    const std::u16string_view text = wrap.text();
    // A last line that begins among the hyphens has its first splitter at its first character.
    const long long from = start < 0 ? start
                                     : start + static_cast<long long>(firstSplitter(text.substr(
                                                   static_cast<size_t>(start), end - static_cast<size_t>(start))));
    // A line that reaches into the hyphens would carry characters the text does not have: then
    // the whole rest of the paragraph is its last line.
    if (from <= 0) return 0;
    const size_t at = static_cast<size_t>(from);
    return static_cast<long long>(at < end ? keepPairTogether(text, at) : at);
}

void Unicode::plainParagraphLines(rt::TextField& field, rt::String paragraph, std::vector<rt::String>& lines) {
    field.setText(paragraph);
    // A paragraph that fits on one line is that line.
    if (field.numLines() <= 1) {
        lines.push_back(std::move(paragraph));
        return;
    }
    field.measure(advances_);
    FieldWrap wrap(field, advances_, 0, paragraph.size());
    size_t end = paragraph.size();
    for (int cnt = 0; cnt < kPlainPassCap; ++cnt) {
        const long long cut = nextCut(wrap, end);
        if (cut <= 0) break;
        lines.push_back(paragraph.substr(static_cast<size_t>(cut), end - static_cast<size_t>(cut)));
        end = static_cast<size_t>(cut);
    }
    paragraph.resize(end);
    lines.push_back(std::move(paragraph));
}

void Unicode::richParagraphLines(rt::TextField& field, const rt::String& shaped, bool justify,
                                 std::vector<rt::String>& lines) {
    field.setHtmlText(shaped);
    // A hard break (a BR tag in the row) ends a line as the line feed between two paragraphs
    // does: the pieces between breaks are broken one by one, and the break itself becomes the
    // boundary between their lines, so it never leaves an empty line behind. The shaped
    // paragraph runs from its logical end to its logical beginning, so the pieces are taken
    // from the last to the first, as the lines of one paragraph are. The field lays a piece
    // out as it would alone (its wrapping starts afresh after a break), so each is measured
    // where it stands and its lines are written from there.
    const rt::String& text = field.text();
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r') continue;
        pieces.emplace_back(pieceStart, i);
        // CR LF is one break, as the field lays it out.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        pieceStart = i + 1;
    }
    pieces.emplace_back(pieceStart, text.size());
    // The lines are justified once every piece is broken: justifying lays each line out in the
    // field, which then no longer holds the paragraph.
    std::vector<size_t> toJustify;
    const std::vector<rt::TextLine>& laid = field.layout().lines();
    bool measured = false;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        const auto [begin, end] = *it;
        // A piece that fits on one line is that line: the field's line that begins where it
        // begins reaches past its end.
        const auto line = std::lower_bound(laid.begin(), laid.end(), begin,
                                           [](const rt::TextLine& l, size_t at) { return l.start < at; });
        if (line != laid.end() && line->start == begin && line->end >= end) {
            lines.push_back(field.getXMLText(static_cast<int>(begin), static_cast<int>(end)));
            continue;
        }
        if (!measured) field.measure(advances_);
        measured = true;
        richPieceLines(field, begin, end, justify ? &toJustify : nullptr, lines);
    }
    for (size_t k : toJustify) lines[k] = justifyRichLine(field, lines[k]);
}

void Unicode::richPieceLines(rt::TextField& field, size_t begin, size_t pieceEnd, std::vector<size_t>* toJustify,
                             std::vector<rt::String>& lines) {
    FieldWrap wrap(field, advances_, begin, pieceEnd);
    size_t end = pieceEnd - begin;
    for (int cnt = 0; cnt < kRichPassCap; ++cnt) {
        const long long cut = nextCut(wrap, end);
        // A cut that takes nothing off would never shorten the piece.
        if (cut <= 0 || static_cast<size_t>(cut) >= end) break;
        if (toJustify) toJustify->push_back(lines.size());
        lines.push_back(
            field.getXMLText(static_cast<int>(begin + static_cast<size_t>(cut)), static_cast<int>(begin + end)));
        end = static_cast<size_t>(cut);
    }
    lines.push_back(field.getXMLText(static_cast<int>(begin), static_cast<int>(begin + end)));
}

size_t Unicode::randomBelow(size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random_);
}

rt::String Unicode::justifyRichLine(rt::TextField& field, const rt::String& line) {
    field.setText(rt::String());
    field.insertXMLText(0, 0, line);
    std::vector<long long> spases = getChars(field.text(), u" ");
    rt::String savedXML;
    for (int cnt2 = 1;; ++cnt2) {
        savedXML = field.getXMLText();
        const long long position = spases.empty() ? 0 : spases[randomBelow(spases.size())];
        // One more space in front of the space found there.
        field.insertXMLText(static_cast<int>(position), static_cast<int>(position), kXmlSpace);
        for (long long& s : spases)
            if (s > position) ++s;
        if (spases.empty() || field.numLines() >= 2 || cnt2 >= kJustifyCap) break;
    }
    // The state before the last insertion never wraps because of the added spaces.
    return savedXML;
}

void Unicode::fastUnicodeOnLines(rt::TextField* yourTextField, const rt::String& tex, bool /*detectLanguage*/) {
    rt::TextField& field = *rt::checked(yourTextField, "yourTextField");
    std::vector<rt::String> lines;
    for (const rt::String& paragraph : rt::split(entersCorrection(tex), u"\n"))
        plainParagraphLines(field, toUnicode(paragraph, 0), lines);
    field.setText(rt::String());
    for (const rt::String& line : lines) field.appendText(line + u"\n");
    rt::String all = field.text();
    if (!all.empty()) all.pop_back();
    field.setText(all);
}

void Unicode::HTMLfastUnicodeOnLines(rt::TextField* yourTextField, const rt::String& tex, bool justify) {
    rt::TextField& field = *rt::checked(yourTextField, "yourTextField");
    std::vector<rt::String> lines;
    const std::vector<rt::String> paragraphs = rt::split(entersCorrection(tex), u"\n");
    for (const rt::String& paragraph : paragraphs) richParagraphLines(field, HTMLUnicode(paragraph), justify, lines);
    // A row of one line is in the field already, as writing it back would leave it (a field
    // that fits its box to a text it does not wrap would move by the round trip's rounding).
    if (paragraphs.size() == 1 && lines.size() == 1 &&
        (field.wordWrap() || field.autoSize() == rt::TextFieldAutoSize::NONE))
        return;
    field.setText(rt::String());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int tc2 = field.length();
        field.insertXMLText(tc2, tc2, lines[i]);
        if (i != 0) field.insertXMLText(tc2, tc2, kEnterXml);
    }
}

// ---------------------------------------------------------------------------------------
// The older HTML layout

namespace {

const rt::String kCentredParagraph = u"<P ALIGN=\"CENTER\">";
const rt::String kParagraphEnd = u"</P>";
const rt::String kFontEnd = u"</FONT>";

// substring(a, b) as the content's strings have it: both ends clamped to the text, swapped
// when given the wrong way round.
rt::String substring(const rt::String& s, long long a, long long b) {
    const long long n = static_cast<long long>(s.size());
    a = std::clamp(a, 0LL, n);
    b = std::clamp(b, 0LL, n);
    if (a > b) std::swap(a, b);
    return s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

std::optional<rt::String> attributePrefix(bool color, bool size, bool align, bool lending) {
    if (color) return rt::String(u"COLOR=\"");
    if (size) return rt::String(u"SIZE=\"");
    if (align) return rt::String(u"ALIGN=\"");
    if (lending) return rt::String(u"LEADING=\"");
    return std::nullopt;
}

}  // namespace

std::pair<rt::String, rt::String> Unicode::htmlSplit(const rt::String& tex, long long I) const {
    const long long n = static_cast<long long>(tex.size());
    const size_t at = static_cast<size_t>(std::clamp(I, 0LL, n));
    rt::String matn1 = tex.substr(0, at);
    rt::String matn2 = tex.substr(at);
    const size_t gt2 = matn2.find(u'>');
    if (gt2 == rt::String::npos) return {matn1, matn2};
    const size_t lt1 = matn1.rfind(u'<');
    // Everything below moves or closes a tag that begins in the first half; without one the
    // ">" is text and nothing moves.
    if (lt1 == rt::String::npos) return {matn1, matn2};
    auto moveOpenTag = [&]() {
        matn2 = matn1.substr(lt1) + matn2;
        matn1.erase(lt1);
    };
    const size_t lt2 = matn2.find(u'<');
    if (lt2 == rt::String::npos) {
        // The cut lies inside the last tag of the text.
        moveOpenTag();
    } else if (lt2 < gt2) {
        // Between tags: inside a FONT run both halves are closed and opened again.
        const size_t gt1 = matn1.rfind(u'>');
        if (matn2.compare(lt2, 6, u"</FONT") == 0 && gt1 != rt::String::npos && gt1 > lt1) {
            matn2 = matn1.substr(lt1, gt1 - lt1 + 1) + matn2;
            matn1 += kFontEnd;
        }
    } else {
        // Inside a tag: a closing tag is completed on the first half, an opening one moves.
        const size_t closeStart = matn1.rfind(u"</");
        const size_t tagEnd = matn2.find(u"T>");
        if ((closeStart != rt::String::npos && closeStart == lt1) ||
            (tagEnd != rt::String::npos && tagEnd + 1 == gt2)) {
            matn2.erase(0, gt2 + 1);
            matn1 = matn1.substr(0, lt1) + kFontEnd;
        } else {
            moveOpenTag();
        }
    }
    return {matn1, matn2};
}

long long Unicode::getLastSplit(const rt::String& tex) const {
    long long mem = 0;
    bool batel = false;  // inside a tag; carried from one splitter's pass to the next
    const long long end = static_cast<long long>(tex.size()) - 2;
    for (const rt::String& splitter : splitters) {
        for (long long j = 0; j < end; ++j) {
            const char16_t c = tex[static_cast<size_t>(j)];
            if (c == u'<') batel = true;
            if (c == u'>') batel = false;
            if (!batel && c == splitter[0]) mem = std::max(mem, j);
        }
    }
    return mem;
}

std::optional<std::pair<rt::String, long long>> Unicode::putJUnicode(const rt::String& matn, long long I) {
    const long long n = static_cast<long long>(matn.size());
    std::vector<long long> shans;
    bool batel = false;
    for (long long i = 0; i < n; ++i) {
        const long long myI = ((i + I) % n + n) % n;
        const char16_t c = matn[static_cast<size_t>(myI)];
        if (c == u'<') batel = true;
        if (c == u'>') batel = false;
        if (batel) continue;
        const uint8_t here = typeOfUnit(c);
        if (here & kTransparent || !(here & kJoinsFollowing)) continue;
        if (myI + 1 >= n) continue;  // nothing follows: the empty text joins nothing
        const char16_t next = matn[static_cast<size_t>(myI + 1)];
        const uint8_t after = typeOfUnit(next);
        if (!(after & kTransparent) && (after & kJoinsPreceding) && next != kTatweel) shans.push_back(myI + 1);
    }
    if (shans.empty()) return std::nullopt;
    const size_t at = static_cast<size_t>(shans[randomBelow(shans.size())]);
    rt::String newMatn = matn.substr(0, at);
    newMatn.push_back(kTatweel);
    newMatn += matn.substr(at);
    return std::make_pair(newMatn, 0LL);
}

rt::String Unicode::justifyUnicode(rt::TextField* field_txt, const rt::String& matn) {
    rt::TextField& field = *rt::checked(field_txt, "field_txt");
    field.setText(u".");
    const double lastH = field.textHeight();
    rt::String lastMatn = matn;
    rt::String lastMatn2 = matn;
    std::pair<rt::String, long long> lastI{matn, 0};
    int contor = 1;
    while (field.textHeight() <= lastH) {
        ++contor;
        lastMatn2 = lastMatn;
        lastMatn = lastI.first;
        auto next = putJUnicode(lastMatn, lastI.second);
        if (!next) return lastMatn2;
        lastI = *next;
        field.setHtmlText(HTMLUnicode(lastI.first));
        if (contor > 40) return lastMatn2;
    }
    return lastMatn2;
}

void Unicode::UnicodeSet(rt::TextField* field_txt, const rt::String& texIn, bool justifyFlag, bool autoSize_F,
                         bool shoHTML_f, const rt::String& myID, const rt::String& ezafeIn,
                         const rt::String& ezafe2In) {
    rt::TextField& field = *rt::checked(field_txt, "field_txt");
    const rt::String ZAKHIRE = texIn;
    rt::String tex = texIn;
    if (tex.empty()) {
        field.setText(rt::String());
        return;
    }
    field.setText(u"s");
    const std::optional<rt::String> cashAlign = getPorp(field.htmlText(), false, false, true, false);
    if (autoSize_F) field.setAutoSize(rt::TextFieldAutoSize::CENTER);
    field.setMultiline(true);

    rt::String lines;
    const size_t firstLength = (tex.size() > 1 && isHighSurrogate(tex[0]) && isLowSurrogate(tex[1])) ? 2 : 1;
    field.setText(tex.substr(0, firstLength));
    const double lastH = field.textHeight();

    // Every cut takes at least one character off the text, so a text of n characters has at
    // most n cuts; the bound also ends the layout of a text whose first character alone is
    // already taller than the one-line height.
    size_t cutsLeft = tex.size();
    for (long long I = 0; I <= static_cast<long long>(tex.size()); ++I) {
        std::pair<rt::String, rt::String> cash = htmlSplit(tex, I);
        field.setHtmlText(HTMLUnicode(cash.first));
        if (!(field.textHeight() > lastH)) continue;

        long long split = getLastSplit(cash.first);
        if (split == 0) split = I - 1;
        split = static_cast<long long>(keepPairTogether(tex, static_cast<size_t>(std::max(0LL, split))));
        if (split <= 0) split = static_cast<long long>(firstLength);
        cash = htmlSplit(tex, split);
        if (cash.second == tex || cutsLeft == 0) break;  // no progress: the rest is the last line
        --cutsLeft;
        tex = cash.second;
        I = -1;  // the next value tried is 0
        if (justifyFlag) {
            rt::trace("justify it");
            cash.first = justifyUnicode(&field, cash.first);
        }
        lines += kCentredParagraph + HTMLUnicode(cash.first) + kParagraphEnd;
    }
    lines += kCentredParagraph + HTMLUnicode(tex) + kParagraphEnd;
    lines = *setPorp(lines, cashAlign.value_or(rt::String()), false, false, true, false);

    if (shoHTML_f) {
        rt::String ezafe = ezafeIn;
        rt::String ezafe2 = ezafe2In;
        ezafe = (ezafe.empty() || ezafe == u"undefined" || ezafe == u"null") ? rt::String() : u"','" + ezafe;
        if (!ezafe2.empty()) ezafe2 = u"','" + ezafe2;
        rt::trace(myID + u"new Array('" + ZAKHIRE + ezafe + u"','" + lines + ezafe2 + u"')");
    }
    field.setHtmlText(lines);
}

void Unicode::justHTML(rt::TextField* field_txt, const rt::String& tex, bool autoSize_F) {
    rt::TextField& field = *rt::checked(field_txt, "field_txt");
    field.setText(u"s");
    if (autoSize_F) field.setAutoSize(rt::TextFieldAutoSize::CENTER);
    field.setHtmlText(tex);
}

std::optional<rt::String> Unicode::getPorp(const rt::String& htm, bool color, bool size, bool align, bool lending) {
    const std::optional<rt::String> prefix = attributePrefix(color, size, align, lending);
    if (!prefix) return std::nullopt;
    const rt::String htm2 = rt::toUpperAscii(htm);
    const long long I = rt::indexOf(htm2, *prefix) + static_cast<long long>(prefix->size());
    return substring(htm2, I, rt::indexOf(htm2, u"\"", I));
}

std::optional<rt::String> Unicode::setPorp(const rt::String& htmIn, const rt::String& variable, bool color, bool size,
                                           bool align, bool lending) {
    const std::optional<rt::String> prefix = attributePrefix(color, size, align, lending);
    if (!prefix) return std::nullopt;
    rt::String htm = htmIn;
    rt::String htm2;
    // Empty every value of the attribute, then write the new one into each.
    for (size_t p = htm.find(*prefix); p != rt::String::npos; p = htm.find(*prefix)) {
        htm2 += htm.substr(0, p + prefix->size());
        htm.erase(0, p + prefix->size());
        const size_t quote = htm.find(u'"');
        if (quote != rt::String::npos) htm.erase(0, quote);
    }
    htm2 += htm;
    return rt::replaceAll(htm2, *prefix + u"\"", *prefix + variable + u"\"");
}
