#pragma once
// Lays a field's text out into lines: left to right in string order, one code point one
// glyph, lines filled from the first character. Lines end at line breaks and, with word wrap,
// after the spaces before the first word that no longer fits; a word longer than the line is
// broken inside. Spaces at the end of a line hang past its edge and do not count in its width.
// A layout reuses its storage: laying out text of a size seen before allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text/CharFormat.h"
#include "platform/text/FontMetrics.h"
#include "platform/text/TextModel.h"

namespace rt {

struct TextLine {
    uint32_t start = 0, end = 0;  // [start, end) in the text, its line break included
    double width = 0;             // without hanging spaces and the line break
    double ascent = 0, descent = 0, leading = 0;
    double x = 0, y = 0;  // top left of the line inside the field (gutter included)
    TextAlign align = TextAlign::Left;
    double height() const { return ascent + descent; }
};

class TextLayout {
public:
    // The gutter between a field's box and its text, on every side.
    static constexpr double kGutter = 2;

    // boxWidth is the field's own width; text wraps at boxWidth minus the gutters when
    // wordWrap is on. emptyFormat measures a field without characters.
    void run(const TextModel& model, bool wordWrap, double boxWidth, const CharFormat& emptyFormat);

    const std::vector<TextLine>& lines() const { return lines_; }
    double textWidth() const { return textWidth_; }
    double textHeight() const { return textHeight_; }

    // The measures of one of the model's formats, from the current font provider.
    const FontMetrics& metrics(const TextModel& model, uint32_t format);
    const FontMetrics& metrics(const CharFormat& f) const;

    // The advance run() gives the character that begins at each index of the model's text (a
    // pair's second half: 0), into `out`.
    void measure(const TextModel& model, std::vector<double>& out);

    // The wrapping itself, which run() and anything that must know where the layout breaks a
    // text use alike. The text is n UTF-16 units, `unitAt(i)` each of them; `advanceAt(i, cp)`
    // is the advance of the character cp that begins at i, asked for with indexes that never go
    // down. `onLine(start, end, width, decidedOn)` is called for each line in order: [start,
    // end) with its line break, its width without hanging spaces, and the last index read to
    // decide where it ends (kLastLine for the line that ends with the text; the values never go
    // down). A line decided below m comes out the same for every text whose first m units are
    // these, whatever follows them. The functions are taken by value, as the standard
    // algorithms take theirs, so that what they hold can stay in registers through the loop.
    static constexpr size_t kLastLine = SIZE_MAX;
    template <class UnitAt, class AdvanceAt, class OnLine>
    static void wrap(size_t n, bool wordWrap, double wrapWidth, UnitAt unitAt, AdvanceAt advanceAt, OnLine onLine);

private:
    void refreshCache(const TextModel& model);
    // Fills the cache for every format the model's runs use.
    void measureRuns(const TextModel& model);
    // The measures of the run holding index i, for indexes that never go down.
    class RunCursor;
    void finishLine(const TextModel& model, uint32_t start, uint32_t end, double width);

    std::vector<TextLine> lines_;
    double textWidth_ = 0, textHeight_ = 0;
    double boxWidth_ = 0;
    const CharFormat* emptyFormat_ = nullptr;
    // Measures per format id, valid for one model's format table and one provider.
    std::vector<const FontMetrics*> cache_;
    const TextModel* cacheModel_ = nullptr;
    uint64_t cacheEpoch_ = 0, cacheGeneration_ = 0;
    // Cursor over the runs for line measures (lines are finished in text order).
    size_t metricRun_ = 0;
    uint32_t metricRunStart_ = 0;
};

template <class UnitAt, class AdvanceAt, class OnLine>
void TextLayout::wrap(size_t n, bool wordWrap, double wrapWidth, UnitAt unitAt, AdvanceAt advanceAt, OnLine onLine) {
    constexpr size_t kNone = SIZE_MAX;
    size_t lineStart = 0;
    double width = 0;           // of [lineStart, i), hanging spaces included
    double visible = 0;         // the same without the spaces at its end
    size_t breakAt = kNone;     // where a line may start: after the last spaces seen
    double widthAtBreak = 0;    // `width` at breakAt
    double visibleAtBreak = 0;  // `visible` at breakAt
    size_t i = 0;
    while (i < n) {
        const char16_t c = unitAt(i);
        char32_t cp = c;
        size_t len = 1;
        // Most characters are no line break, space or pair's first half: one test passes them.
        if (c <= u' ' || (c >= 0xD800 && c < 0xDC00)) {
            if (c == u'\n' || c == u'\r') {
                size_t end = i + 1;
                if (c == u'\r' && end < n && unitAt(end) == u'\n') ++end;
                onLine(lineStart, end, visible, end - 1);
                lineStart = i = end;
                width = visible = 0;
                breakAt = kNone;
                continue;
            }
            if (c == u' ' || c == u'\t') {
                width += advanceAt(i, cp);
                breakAt = ++i;
                widthAtBreak = width;
                visibleAtBreak = visible;
                continue;
            }
            if (c >= 0xD800 && i + 1 < n) {
                const char16_t low = unitAt(i + 1);
                if (low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                    len = 2;
                }
            }
        }
        const double a = advanceAt(i, cp);
        if (wordWrap && i > lineStart && width + a > wrapWidth) {
            if (breakAt != kNone && breakAt > lineStart) {
                onLine(lineStart, breakAt, visibleAtBreak, i + len - 1);
                lineStart = breakAt;
                width -= widthAtBreak;
                visible = width;
            } else {
                onLine(lineStart, i, visible, i + len - 1);
                lineStart = i;
                width = visible = 0;
            }
            breakAt = kNone;
            continue;  // the same character again, on the new line
        }
        width += a;
        visible = width;
        i += len;
    }
    onLine(lineStart, n, visible, kLastLine);
}

}  // namespace rt
