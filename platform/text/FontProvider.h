#pragma once
// Where text fields get their measures. The real provider reads installed fonts; tests whose
// line breaks must not depend on a font version switch the process to fixed advances.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "platform/text/FontMetrics.h"

namespace rt {

class FontProvider {
public:
    virtual ~FontProvider();
    // The measures of a family in a style at a size (pixels). The reference stays valid as
    // long as the provider lives.
    virtual const FontMetrics& metrics(const String& family, bool bold, bool italic, double size) = 0;

    // The provider every text field measures with: the installed fonts unless changed.
    static FontProvider& current();
    // null goes back to the installed fonts.
    static void setCurrent(std::shared_ptr<FontProvider> provider);
    // Back to the installed fonts (measures cached for them stay valid).
    static void resetStatics();
    // Changes whenever the current provider changes, so cached measures can be dropped.
    static uint64_t generation();
};

}  // namespace rt
