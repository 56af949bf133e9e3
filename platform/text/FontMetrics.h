#pragma once
// The measures of one font at one size: advance of a code point, ascent and descent, in
// pixels. Advances are cached per code point on first use, so a layout that measures the same
// text again costs one table read per character and allocates nothing.
#include <cstdint>
#include <memory>

namespace rt {

class FontMetrics {
public:
    virtual ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    double size() const { return size_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double lineHeight() const { return ascent_ + descent_; }

    double advance(char32_t cp) const {
        if (cp < kCodeSpace) {
            const double* page = pages_[cp >> kPageBits].get();
            if (page) {
                double v = page[cp & kPageMask];
                if (v >= 0) return v;
            }
        }
        return measureAndKeep(cp);
    }

protected:
    FontMetrics(double size, double ascent, double descent);
    // The advance of cp at this size; called once per code point.
    virtual double measure(char32_t cp) const = 0;

private:
    static constexpr uint32_t kCodeSpace = 0x110000;
    static constexpr uint32_t kPageBits = 8;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    static constexpr uint32_t kPageCount = kCodeSpace >> kPageBits;
    double measureAndKeep(char32_t cp) const;

    double size_, ascent_, descent_;
    mutable std::unique_ptr<std::unique_ptr<double[]>[]> pages_;
};

}  // namespace rt
