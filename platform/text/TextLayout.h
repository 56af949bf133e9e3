#pragma once
// Lays a field's text out into lines: left to right in string order, one code point one
// glyph, lines filled from the first character. Lines end at line breaks and, with word wrap,
// after the spaces before the first word that no longer fits; a word longer than the line is
// broken inside. Spaces at the end of a line hang past its edge and do not count in its width.
// A layout reuses its storage: laying out text of a size seen before allocates nothing.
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

private:
    void refreshCache(const TextModel& model);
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

}  // namespace rt
