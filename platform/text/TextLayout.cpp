/*
 * Lays a model out into TextLine records. run() resets per-layout state and fills cache_ with
 * metrics for each format id the runs use. It then drives wrap with a RunCursor supplying
 * advances, while finishLine records each line's metrics, alignment and position. Finally run()
 * totals the text width and height. cache_ survives between runs and is cleared only when the
 * model, its format epoch or the font provider generation changes. The metricRun_ cursor assumes
 * lines arrive in text order, which wrap guarantees.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/text/FontProvider.h"

namespace rt {

const FontMetrics& TextLayout::metrics(const CharFormat& f) const {
    return FontProvider::current().metrics(f.font, f.bold, f.italic, f.size);
}

void TextLayout::refreshCache(const TextModel& model) {
    uint64_t gen = FontProvider::generation();
    // Cached pointers belong to one model's format table and one provider generation; a change to
    // any of the three empties the cache.
    if (cacheModel_ != &model || cacheEpoch_ != model.formatEpoch() || cacheGeneration_ != gen) {
        cache_.clear();
        cacheModel_ = &model;
        cacheEpoch_ = model.formatEpoch();
        cacheGeneration_ = gen;
    }
    // New format ids get null slots that are measured on first use.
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
        // A field without runs takes its metrics, leading and alignment from the empty format
        // passed to run().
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
        // Ascent and descent are the largest over every run overlapping [from, to), starting from
        // 0. For text "a\n", the empty last line (2, 2) measures [1, 2), the run holding the
        // break.
        while (r < runs.size() && rs < to) {
            const FontMetrics& fm = *cache_[runs[r].format];
            line.ascent = std::max(line.ascent, fm.ascent());
            line.descent = std::max(line.descent, fm.descent());
            rs += runs[r].length;
            ++r;
        }
    }
    double avail = boxWidth_ - 2 * kGutter;
    // room is clamped at 0, so a line wider than the box starts at the gutter whatever its
    // alignment; Justify and Left both start there.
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
        // Each line sits below the previous one plus that line's leading.
        line.y = prev.y + prev.height() + prev.leading;
    }
    lines_.push_back(line);
}

// Moves forward only; an index past the last run keeps the last run's metrics.
class TextLayout::RunCursor {
public:
    RunCursor(const TextModel& model, const std::vector<const FontMetrics*>& cache)
        : runs_(model.runs()), cache_(cache) {
        if (!runs_.empty()) {
            runEnd_ = runs_[0].length;
            fm_ = cache_[runs_[0].format];
        }
    }
    const FontMetrics& at(size_t i) {
        while (i >= runEnd_ && run_ + 1 < runs_.size()) {
            ++run_;
            runEnd_ += runs_[run_].length;
            fm_ = cache_[runs_[run_].format];
        }
        return *fm_;
    }

private:
    const std::vector<TextModel::Run>& runs_;
    const std::vector<const FontMetrics*>& cache_;
    size_t run_ = 0;
    size_t runEnd_ = 0;
    const FontMetrics* fm_ = nullptr;
};

void TextLayout::measureRuns(const TextModel& model) {
    refreshCache(model);
    for (const auto& r : model.runs())
        if (!cache_[r.format]) cache_[r.format] = &metrics(model.format(r.format));
}

// Every entry starts at 0, and wrap steps over a pair's second half, so that entry stays 0.
void TextLayout::measure(const TextModel& model, std::vector<double>& out) {
    measureRuns(model);
    const String& t = model.text();
    out.assign(t.size(), 0.0);
    RunCursor cursor(model, cache_);
    // Without wrapping every character is measured once, in order.
    wrap(
        t.size(), false, 0, [&](size_t i) { return t[i]; },
        [&](size_t i, char32_t cp) { return out[i] = cursor.at(i).advance(cp); },
        [](size_t, size_t, double, size_t) {});
}

void TextLayout::run(const TextModel& model, bool wordWrap, double boxWidth, const CharFormat& emptyFormat) {
    lines_.clear();
    boxWidth_ = boxWidth;
    emptyFormat_ = &emptyFormat;
    metricRun_ = 0;
    metricRunStart_ = 0;
    measureRuns(model);

    const String& t = model.text();
    RunCursor cursor(model, cache_);
    wrap(
        t.size(), wordWrap, wordWrap ? boxWidth - 2 * kGutter : 0, [&](size_t i) { return t[i]; },
        [&](size_t i, char32_t cp) { return cursor.at(i).advance(cp); },
        [&](size_t start, size_t end, double width, size_t) {
            finishLine(model, static_cast<uint32_t>(start), static_cast<uint32_t>(end), width);
        });

    textWidth_ = 0;
    textHeight_ = 0;
    // Leading counts only between lines: two lines of height 14 with leading 2 give a textHeight
    // of 30.
    for (size_t k = 0; k < lines_.size(); ++k) {
        textWidth_ = std::max(textWidth_, lines_[k].width);
        textHeight_ += lines_[k].height();
        if (k + 1 < lines_.size()) textHeight_ += lines_[k].leading;
    }
}

}  // namespace rt
