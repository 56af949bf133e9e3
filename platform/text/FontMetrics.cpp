/*
 * Fills the advance cache that FontMetrics::advance reads: 4352 pages of 256 doubles, each page
 * allocated on its first miss, with -1 marking slots not yet measured.
 */
#include "platform/text/FontMetrics.h"

namespace rt {

FontMetrics::FontMetrics(double size, double ascent, double descent)
    : size_(size),
      ascent_(ascent),
      descent_(descent),
      pages_(std::make_unique<std::unique_ptr<double[]>[]>(kPageCount)) {}

FontMetrics::~FontMetrics() = default;

double FontMetrics::measureAndKeep(char32_t cp) const {
    double v = measure(cp);
    // NaN and negative results become 0, so a stored advance is never read back as the -1 marker.
    if (!(v >= 0)) v = 0;
    if (cp < kCodeSpace) {
        auto& page = pages_[cp >> kPageBits];
        if (!page) {
            page = std::make_unique<double[]>(kPageMask + 1);
            for (uint32_t i = 0; i <= kPageMask; ++i) page[i] = -1;
        }
        page[cp & kPageMask] = v;
    }
    return v;
}

}  // namespace rt
