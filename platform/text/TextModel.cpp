/*
 * Keeps a text as a string plus runs, each a length and an index into a table of formats, with the
 * runs covering the text in order. Edits rebuild the runs through pushRun, which merges neighbours
 * of one format, and look formats up through intern, which reuses an equal table entry. After
 * replace and applyFormat, a table past 256 entries is compacted, which renumbers ids and bumps
 * the epoch. Those two edits then call evenParagraphs so that each paragraph carries one alignment
 * and leading.
 */
#include "platform/text/TextModel.h"

#include <algorithm>
#include <functional>

namespace rt {

namespace {

// End of the paragraph that holds i: just past its line break ("\r\n" is one break).
size_t paragraphEnd(const String& t, size_t i) {
    size_t n = t.size();
    while (i < n && !TextModel::isBreak(t[i])) ++i;
    // Stopping at the end of the text without a break returns n.
    if (i < n) {
        if (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') ++i;
        ++i;
    }
    return i;
}

// Scans back to just after the previous break, so an i that sits right after a break is returned
// unchanged.
size_t paragraphStart(const String& t, size_t i) {
    while (i > 0 && !TextModel::isBreak(t[i - 1])) --i;
    return i;
}

}  // namespace

// Sums run lengths until i falls inside a run; e.g. runs {3,A},{2,B} and i=4 give B. An i past the
// end gets the last run's format.
const CharFormat& TextModel::formatAt(size_t i) const {
    size_t pos = 0;
    for (const Run& r : runs_) {
        pos += r.length;
        if (i < pos) return formats_[r.format];
    }
    return formats_[runs_.back().format];
}

uint32_t TextModel::intern(const CharFormat& f) {
    // Checks the format interned last before the linear search, since edits often intern the same
    // format many times in a row.
    if (lastInterned_ < formats_.size() && formats_[lastInterned_] == f) return lastInterned_;
    for (uint32_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == f) return lastInterned_ = i;
    formats_.push_back(f);
    return lastInterned_ = static_cast<uint32_t>(formats_.size() - 1);
}

void TextModel::pushRun(uint32_t length, uint32_t format) {
    // Dropping empty lengths and merging equal neighbours keeps the runs free of zero-length and
    // same-format neighbours, whatever order the edits push pieces in.
    if (length == 0) return;
    if (!runs_.empty() && runs_.back().format == format)
        runs_.back().length += length;
    else
        runs_.push_back(Run{length, format});
}

void TextModel::compactFormats() {
    std::vector<CharFormat> kept;
    // Keeps only the formats that some run uses, numbered by first use; e.g. table [A,B,C] with
    // runs using C then A becomes [C,A].
    std::vector<uint32_t> map(formats_.size(), UINT32_MAX);
    for (Run& r : runs_) {
        if (map[r.format] == UINT32_MAX) {
            map[r.format] = static_cast<uint32_t>(kept.size());
            kept.push_back(formats_[r.format]);
        }
        r.format = map[r.format];
    }
    formats_ = std::move(kept);
    // The cached index is stale after renumbering, and the epoch tells holders of ids that these
    // have changed.
    lastInterned_ = UINT32_MAX;
    ++epoch_;
}

void TextModel::clear() {
    // The format table is kept, so ids handed out stay valid and the epoch is unchanged.
    text_.clear();
    runs_.clear();
}

void TextModel::assign(std::u16string_view s, const CharFormat& f) {
    // Only a long-lived field that saw many formats pays for this, and only now and then.
    if (formats_.size() > 32) {
        formats_.clear();
        lastInterned_ = UINT32_MAX;
        // Clearing the table renumbers every id.
        ++epoch_;
    }
    text_.assign(s.data(), s.size());
    runs_.clear();
    // An empty s leaves no runs, because pushRun drops zero lengths.
    pushRun(static_cast<uint32_t>(s.size()), intern(f));
}

void TextModel::append(std::u16string_view s, const CharFormat& f) {
    text_.append(s.data(), s.size());
    pushRun(static_cast<uint32_t>(s.size()), intern(f));
}

void TextModel::append(const TextModel& other) {
    text_ += other.text_;
    // The other model's ids belong to its own table, so each of its formats is interned again
    // here.
    for (const Run& r : other.runs_) pushRun(r.length, intern(other.formats_[r.format]));
}

void TextModel::replace(size_t begin, size_t end, const TextModel& piece) {
    size_t n = text_.size();
    begin = std::min(begin, n);
    end = std::clamp(end, begin, n);
    // The runs are rebuilt in three passes: old runs cut at begin, then the piece's runs, then old
    // runs cut at end. E.g. with runs {5,A}, [2,3) and piece {1,B}, the result is
    // {2,A},{1,B},{2,A}.
    std::vector<Run> old;
    old.swap(runs_);
    size_t pos = 0;
    for (const Run& r : old) {
        size_t a = pos, b = pos + r.length;
        pos = b;
        if (a < begin) pushRun(static_cast<uint32_t>(std::min(b, begin) - a), r.format);
    }
    for (const Run& r : piece.runs_) pushRun(r.length, intern(piece.formats_[r.format]));
    pos = 0;
    for (const Run& r : old) {
        size_t a = pos, b = pos + r.length;
        pos = b;
        if (b <= end) continue;
        pushRun(static_cast<uint32_t>(b - std::max(a, end)), r.format);
    }
    // evenParagraphs below reads text_, so the text must already hold the piece.
    text_.replace(begin, end - begin, piece.text_);
    if (formats_.size() > 256) compactFormats();
    if (runs_.size() > 1) evenParagraphs();
}

TextModel TextModel::slice(size_t begin, size_t end) const {
    TextModel out;
    size_t n = text_.size();
    begin = std::min(begin, n);
    end = std::clamp(end, begin, n);
    out.text_ = text_.substr(begin, end - begin);
    size_t pos = 0;
    for (const Run& r : runs_) {
        size_t a = pos, b = pos + r.length;
        pos = b;
        size_t lo = std::max(a, begin), hi = std::min(b, end);
        // out has its own table, so formats are interned there.
        if (lo < hi) out.pushRun(static_cast<uint32_t>(hi - lo), out.intern(formats_[r.format]));
        if (pos >= end) break;
    }
    return out;
}

void TextModel::applyFormat(size_t begin, size_t end, const TextFormat& f) {
    size_t n = text_.size();
    begin = std::min(begin, n);
    end = std::clamp(end, begin, n);
    if (begin == end) return;
    // Splits each run overlapping [lo,hi) into before, changed and after parts, and pushRun drops
    // the empty ones.
    auto mapRange = [&](size_t lo, size_t hi, const std::function<void(CharFormat&)>& change) {
        std::vector<Run> old;
        old.swap(runs_);
        size_t pos = 0;
        for (const Run& r : old) {
            size_t a = pos, b = pos + r.length;
            pos = b;
            size_t x = std::max(a, lo), y = std::min(b, hi);
            if (x >= y) {
                pushRun(r.length, r.format);
                continue;
            }
            CharFormat changed = formats_[r.format];
            change(changed);
            uint32_t id = intern(changed);
            pushRun(static_cast<uint32_t>(x - a), r.format);
            pushRun(static_cast<uint32_t>(y - x), id);
            pushRun(static_cast<uint32_t>(b - y), r.format);
        }
    };
    TextFormat chars = f;
    chars.align.reset();
    chars.leading.reset();
    mapRange(begin, end, [&](CharFormat& c) { c.apply(chars); });
    if (f.align || f.leading) {
        TextFormat para;
        para.align = f.align;
        para.leading = f.leading;
        size_t lo = paragraphStart(text_, begin);
        // begin < end here, so end-1 is the last character of the range. For "ab\ncd" and [1,2),
        // this gives [0,3), which includes the break.
        size_t hi = paragraphEnd(text_, end > 0 ? end - 1 : 0);
        mapRange(lo, hi, [&](CharFormat& c) { c.apply(para); });
    }
    if (formats_.size() > 256) compactFormats();
    if (runs_.size() > 1) evenParagraphs();
}

TextFormat TextModel::commonFormat(size_t begin, size_t end, const CharFormat& fallback) const {
    size_t n = text_.size();
    begin = std::min(begin, n);
    end = std::clamp(end, begin, n);
    if (begin == end) return fallback.toTextFormat();
    TextFormat out;
    bool first = true;
    size_t pos = 0;
    for (const Run& r : runs_) {
        size_t a = pos, b = pos + r.length;
        pos = b;
        // When the run does not overlap the range, a run that starts at or after end ends the
        // scan.
        if (std::min(b, end) <= std::max(a, begin)) {
            if (a >= end) break;
            continue;
        }
        TextFormat f = formats_[r.format].toTextFormat();
        if (first) {
            out = f;
            first = false;
            continue;
        }
        // A property that differs between runs is left unset.
        if (out.font != f.font) out.font.reset();
        if (out.size != f.size) out.size.reset();
        if (out.color != f.color) out.color.reset();
        if (out.bold != f.bold) out.bold.reset();
        if (out.italic != f.italic) out.italic.reset();
        if (out.underline != f.underline) out.underline.reset();
        if (out.align != f.align) out.align.reset();
        if (out.leading != f.leading) out.leading.reset();
    }
    return out;
}

void TextModel::evenParagraphs() {
    // When every run has one alignment and leading, the text is returned untouched.
    if (runs_.size() < 2) return;
    {
        const CharFormat& f0 = formats_[runs_[0].format];
        bool uniform = true;
        for (const Run& r : runs_) {
            const CharFormat& f = formats_[r.format];
            if (f.align != f0.align || f.leading != f0.leading) {
                uniform = false;
                break;
            }
        }
        if (uniform) return;
    }
    std::vector<Run> old;
    old.swap(runs_);
    // These starting values are never pushed: index 0 is a paragraph start with nothing before it,
    // so they are replaced first.
    TextAlign align = TextAlign::Left;
    double leading = 0;
    bool atStart = true;  // the next character begins a paragraph
    size_t pos = 0;
    for (const Run& r : old) {
        size_t a = pos, b = pos + r.length;
        pos = b;
        size_t seg = a;
        for (size_t i = a; i < b; ++i) {
            if (atStart) {
                // A paragraph starts at i: flush the part before it with the former paragraph's values.
                if (i > seg) {
                    CharFormat c = formats_[r.format];
                    c.align = align;
                    c.leading = leading;
                    pushRun(static_cast<uint32_t>(i - seg), intern(c));
                    seg = i;
                }
                align = formats_[r.format].align;
                leading = formats_[r.format].leading;
                atStart = false;
            }
            char16_t ch = text_[i];
            // A lone '\r' or a '\n' ends a paragraph; the '\r' of "\r\n" does not, so the pair
            // counts once.
            if (ch == u'\n' || (ch == u'\r' && !(i + 1 < text_.size() && text_[i + 1] == u'\n'))) atStart = true;
        }
        CharFormat c = formats_[r.format];
        c.align = align;
        c.leading = leading;
        pushRun(static_cast<uint32_t>(b - seg), intern(c));
    }
}

}  // namespace rt
