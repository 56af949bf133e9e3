/*
 * Measures text as if every font were fixed-width, with advance, ascent and descent all scaled by
 * the requested size.
 */
#include "platform/text/FixedAdvanceFontProvider.h"

namespace rt {

namespace {
class FixedMetrics : public FontMetrics {
public:
    FixedMetrics(double size, double advance, double ascent, double descent)
        : FontMetrics(size, ascent, descent), advance_(advance) {}

protected:
    double measure(char32_t) const override { return advance_; }

private:
    double advance_;
};
}  // namespace

FixedAdvanceFontProvider::FixedAdvanceFontProvider(double advancePerEm, double ascentPerEm, double descentPerEm)
    : advance_(advancePerEm), ascent_(ascentPerEm), descent_(descentPerEm) {}

FixedAdvanceFontProvider::~FixedAdvanceFontProvider() = default;

const FontMetrics& FixedAdvanceFontProvider::metrics(const String&, bool, bool, double size) {
    // One metrics object per size, shared by all families and styles; map nodes never move, so the
    // returned reference lasts as long as the provider. With the defaults and size 12, the advance
    // is 6, the ascent 9.6 and the descent 2.4.
    auto& slot = bySize_[size];
    if (!slot) slot = std::make_unique<FixedMetrics>(size, advance_ * size, ascent_ * size, descent_ * size);
    return *slot;
}

void FixedAdvanceFontProvider::install(double advancePerEm) {
    FontProvider::setCurrent(std::make_shared<FixedAdvanceFontProvider>(advancePerEm));
}

}  // namespace rt
