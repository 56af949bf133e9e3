#pragma once
// Measures that never depend on an installed font: every code point advances by the same
// fraction of the size, so tests can state their line breaks exactly.
#include <map>
#include <memory>

#include "platform/text/FontProvider.h"

namespace rt {

class FixedAdvanceFontProvider : public FontProvider {
public:
    // Advance, ascent and descent as fractions of the size.
    explicit FixedAdvanceFontProvider(double advancePerEm = 0.5, double ascentPerEm = 0.8, double descentPerEm = 0.2);
    ~FixedAdvanceFontProvider() override;
    const FontMetrics& metrics(const String& family, bool bold, bool italic, double size) override;

    // Makes the process measure with a fresh fixed-advance provider.
    static void install(double advancePerEm = 0.5);

private:
    double advance_, ascent_, descent_;
    std::map<double, std::unique_ptr<FontMetrics>> bySize_;
};

}  // namespace rt
