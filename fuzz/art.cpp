// The art file reader: any bytes as the text of a book's art file. The reader either gives
// a document whose symbols all exist and place only known symbols, or refuses with a reason.
// A document it gives is then built as the program builds it, played for a few frames and
// drawn small, so nothing the reader lets through can bring down the display list.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/player/Player.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/TextField.h"

namespace {

void checkDocument(const rt::ArtDocument& doc) {
    if (!doc.library.find(doc.documentSymbol)) fuzz::fail("the document symbol is missing");
    for (const auto& [name, sym] : doc.library.all()) {
        if (!sym || sym->frames < 1) fuzz::fail("a symbol without frames");
        for (const auto& c : sym->children) {
            if (c.kind == rt::ChildDef::Instance && !doc.library.find(c.symbol))
                fuzz::fail("an instance of an unknown symbol");
            if (c.keys.empty() || c.from < 1 || c.to < c.from) fuzz::fail("a child with a bad frame span");
            for (size_t k = 1; k < c.keys.size(); ++k)
                if (c.keys[k].frame <= c.keys[k - 1].frame) fuzz::fail("keyframes that do not rise");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::TraceCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto doc = rt::ArtFile::parse(text, &error);
    if (!doc) {
        if (error.empty()) fuzz::fail("a refused art file without a reason");
        return 0;
    }
    checkDocument(*doc);

    rt::FixedAdvanceFontProvider::install(0.5);
    rt::TextField::useForArt();
    rt::Player player;
    player.useArt(std::move(*doc));
    player.startDocument();
    player.tick(1 + static_cast<int>(size % 4));
    rt::Stage& stage = player.stage();
    const double scale = 64 / std::max(stage.stageWidth(), stage.stageHeight());
    rt::BitmapData bitmap(64, 64, true, 0);
    const rt::Matrix fit(scale, 0, 0, scale, 0, 0);
    bitmap.draw(stage, &fit);
    return 0;
}
