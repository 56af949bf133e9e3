#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/text/FontProvider.h"

namespace rt {

const FontMetrics& TextLayout::metrics(const CharFormat& f) const {
    return FontProvider::current().metrics(f.font, f.bold, f.italic, f.size);
}

void TextLayout::refreshCache(const TextModel& model) {
    uint64_t gen = FontProvider::generation();
    if (cacheModel_ != &model || cacheEpoch_ != model.formatEpoch() || cacheGeneration_ != gen) {
        cache_.clear();
        cacheModel_ = &model;
        cacheEpoch_ = model.formatEpoch();
        cacheGeneration_ = gen;
    }
    if (cache_.size() < model.formatCount()) cache_.resize(model.formatCount(), nullptr);
}

const FontMetrics& TextLayout::metrics(const TextModel& model, uint32_t format) {
    refreshCache(model);
    const FontMetrics*& slot = cache_[format];
    if (!slot) slot = &metrics(model.format(format));
    return *slot;
}

void TextLayout::finishLine(const TextModel& model, uint32_t start, uint32_t end, double width) {
    TextLine line;
    line.start = start;
    line.end = end;
    line.width = width;
    const auto& runs = model.runs();
    if (runs.empty()) {
        const FontMetrics& fm = metrics(*emptyFormat_);
        line.ascent = fm.ascent();
        line.descent = fm.descent();
        line.leading = emptyFormat_->leading;
        line.align = emptyFormat_->align;
    } else {
        // An empty last line (after a final line break) is measured with that break.
        uint32_t from = start < end ? start : (start > 0 ? start - 1 : 0);
        uint32_t to = start < end ? end : from + 1;
        while (metricRun_ + 1 < runs.size() && metricRunStart_ + runs[metricRun_].length <= from) {
            metricRunStart_ += runs[metricRun_].length;
            ++metricRun_;
        }
        const CharFormat& first = model.format(runs[metricRun_].format);
        line.leading = first.leading;
        line.align = first.align;
        size_t r = metricRun_;
        uint32_t rs = metricRunStart_;
        while (r < runs.size() && rs < to) {
            const FontMetrics& fm = *cache_[runs[r].format];
            line.ascent = std::max(line.ascent, fm.ascent());
            line.descent = std::max(line.descent, fm.descent());
            rs += runs[r].length;
            ++r;
        }
    }
    double avail = boxWidth_ - 2 * kGutter;
    double room = std::max(0.0, avail - width);
    switch (line.align) {
        case TextAlign::Center:
            line.x = kGutter + room / 2;
            break;
        case TextAlign::Right:
            line.x = kGutter + room;
            break;
        default:
            line.x = kGutter;
            break;
    }
    if (lines_.empty()) {
        line.y = kGutter;
    } else {
        const TextLine& prev = lines_.back();
        line.y = prev.y + prev.height() + prev.leading;
    }
    lines_.push_back(line);
}

void TextLayout::run(const TextModel& model, bool wordWrap, double boxWidth, const CharFormat& emptyFormat) {
    lines_.clear();
    boxWidth_ = boxWidth;
    emptyFormat_ = &emptyFormat;
    metricRun_ = 0;
    metricRunStart_ = 0;
    refreshCache(model);
    for (const auto& r : model.runs())
        if (!cache_[r.format]) cache_[r.format] = &metrics(model.format(r.format));

    const String& t = model.text();
    const auto& runs = model.runs();
    const uint32_t n = static_cast<uint32_t>(t.size());
    const double wrap = wordWrap ? boxWidth - 2 * kGutter : 0;
    constexpr uint32_t kNone = UINT32_MAX;

    uint32_t lineStart = 0;
    double width = 0;           // of [lineStart, i), hanging spaces included
    double visible = 0;         // the same without the spaces at its end
    uint32_t breakAt = kNone;   // where a line may start: after the last spaces seen
    double widthAtBreak = 0;    // `width` at breakAt
    double visibleAtBreak = 0;  // `visible` at breakAt

    size_t runIndex = 0;
    uint32_t runEnd = runs.empty() ? 0 : runs[0].length;
    const FontMetrics* fm = runs.empty() ? nullptr : cache_[runs[0].format];

    uint32_t i = 0;
    while (i < n) {
        while (i >= runEnd && runIndex + 1 < runs.size()) {
            ++runIndex;
            runEnd += runs[runIndex].length;
            fm = cache_[runs[runIndex].format];
        }
        char16_t c = t[i];
        if (c == u'\n' || c == u'\r') {
            uint32_t end = i + 1;
            if (c == u'\r' && end < n && t[end] == u'\n') ++end;
            finishLine(model, lineStart, end, visible);
            lineStart = i = end;
            width = visible = 0;
            breakAt = kNone;
            continue;
        }
        char32_t cp = c;
        uint32_t len = 1;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
            cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00);
            len = 2;
        }
        double a = fm->advance(cp);
        if (c == u' ' || c == u'\t') {
            width += a;
            breakAt = i + len;
            widthAtBreak = width;
            visibleAtBreak = visible;
            i += len;
            continue;
        }
        if (wordWrap && i > lineStart && width + a > wrap) {
            if (breakAt != kNone && breakAt > lineStart) {
                finishLine(model, lineStart, breakAt, visibleAtBreak);
                lineStart = breakAt;
                width -= widthAtBreak;
                visible = width;
            } else {
                finishLine(model, lineStart, i, visible);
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
    finishLine(model, lineStart, n, visible);

    textWidth_ = 0;
    textHeight_ = 0;
    for (size_t k = 0; k < lines_.size(); ++k) {
        textWidth_ = std::max(textWidth_, lines_[k].width);
        textHeight_ += lines_[k].height();
        if (k + 1 < lines_.size()) textHeight_ += lines_[k].leading;
    }
}

}  // namespace rt
