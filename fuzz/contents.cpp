// The content file reader: the bytes of Data/data.xml to the page list. A file that is not
// well-formed must be refused with TypeError; any other way out is a fault. When the bytes
// are valid UTF-8, reading them and reading their decoded text must give the same pages.
#include <cstdint>
#include <string_view>
#include "FuzzSupport.h"
#include "contents/Contents.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"

using contents::Contents;

namespace {

bool samePages(const Contents::PageList& a, const Contents::PageList& b) {
    if (a.size() != b.size()) return false;
    auto sameLinks = [](const auto& x, const auto& y) {
        if (!x || !y) return !x && !y;
        if (x->size() != y->size()) return false;
        for (size_t i = 0; i < x->size(); ++i) {
            const auto& l = *(*x)[i];
            const auto& r = *(*y)[i];
            if (l.id != r.id || l.name != r.name || l.iconURL != r.iconURL || l.level != r.level) return false;
        }
        return true;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& p = *a[i];
        const auto& q = *b[i];
        if (p.id != q.id || p.musicURL != q.musicURL || p.type != q.type || p.title != q.title ||
            p.imageTarget != q.imageTarget || p.content != q.content)
            return false;
        if (!sameLinks(p.links1, q.links1) || !sameLinks(p.links2, q.links2)) return false;
        if (!p.images || !q.images || p.images->size() != q.images->size()) return false;
        for (size_t k = 0; k < p.images->size(); ++k)
            if ((*p.images)[k]->targURL != (*q.images)[k]->targURL) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::TraceCapture quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<Contents::PageList> fromBytes, fromText;
    bool bytesRefused = false, textRefused = false;
    try {
        fromBytes = Contents::parsePages(bytes, "fuzz.xml");
    } catch (const rt::TypeError&) {
        bytesRefused = true;
    }
    if (!bytesRefused && !fromBytes) fuzz::fail("a page list was neither read nor refused");

    const rt::String text = rt::fromUtf8(bytes);
    if (rt::toUtf8(text) != bytes) return 0;  // not valid UTF-8: the two forms may differ
    try {
        fromText = Contents::parsePages(text, "fuzz.xml");
    } catch (const rt::TypeError&) {
        textRefused = true;
    }
    if (bytesRefused != textRefused) fuzz::fail("the bytes and their text disagree on being well-formed");
    if (fromBytes && !samePages(*fromBytes, *fromText)) fuzz::fail("the bytes and their text give different pages");
    return 0;
}
