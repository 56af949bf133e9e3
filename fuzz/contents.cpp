// The content file reader: the bytes of Data/data.xml, or their decoded text, to the page
// list. A file that is not well-formed must be refused with TypeError; any other way out is a
// fault.
#include "contents/Contents.h"

#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"

using contents::Contents;

namespace {

template <class Text>
void readOrRefuse(const Text& text) {
    try {
        if (!Contents::parsePages(text, "fuzz.xml")) fuzz::fail("a page list was neither read nor refused");
    } catch (const rt::TypeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::TraceCapture quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readOrRefuse(bytes);
    readOrRefuse(rt::fromUtf8(bytes));
    return 0;
}
