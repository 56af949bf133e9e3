/*
 * Sprite construction: a linkage name finds its symbol in the art library, then the symbol's
 * shapes are drawn and frame 1 is set up.
 */
#include "platform/display/Sprite.h"

#include "platform/display/ArtBuilder.h"

namespace rt {

void drawSymbolShapes(Graphics& g, const std::vector<ShapeDef>& shapes);

Sprite::Sprite() : Sprite(String()) {}

Sprite::Sprite(const String& linkage) {
    if (!symbol_ && !linkage.empty()) symbol_ = ArtBuilder::library().findByLinkage(linkage);
    if (symbol_) {
        drawSymbolShapes(graphics_, symbol_->shapes);
        syncTimeline(1);
    }
}

}  // namespace rt
