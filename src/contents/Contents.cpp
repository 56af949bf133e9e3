#include "contents/Contents.h"

#include <cstring>

#include "contents/PageReader.h"
#include "contents/XmlText.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"

namespace contents {

namespace {

[[noreturn]] void notWellFormed(const TreeReading& r, std::string_view original, const std::string& sourceName) {
    size_t at = r.errorOffset;
    if (r.skipBlanks)
        while (at < original.size() &&
               (original[at] == ' ' || original[at] == '\t' || original[at] == '\r' || original[at] == '\n'))
            ++at;
    const std::string where = rt::lineAndColumn(original, at);
    rt::warn("\"" + sourceName + "\" is not well-formed XML at " + where + ": " + r.reason, sourceName);
    throw rt::TypeError("Error #1090: XML parser failure: " + r.reason + " (" + where + ")");
}

}  // namespace

void Contents::setUp(std::function<void()> OnLoaded) {
    onLoaded = std::move(OnLoaded);
    loader = std::make_shared<rt::URLLoader>();
    loader->dataFormat = rt::URLLoaderDataFormat::TEXT;
    loader->addEventListener(rt::Event::COMPLETE, &Contents::xmlLoaded);
    loader->load(rt::URLRequest{dataFile});
}

void Contents::xmlLoaded(rt::Event& /*e*/) {
    // The loader's bytes are its text before decoding; reading them spares converting the
    // text back to UTF-8 for the parser.
    parse(std::string_view(rt::checked(loader)->bytes), rt::Runtime::resolve(dataFile).path.string());
    rt::checked(onLoaded)();
}

std::shared_ptr<Contents::PageList> Contents::parsePages(const rt::String& xmlText, const std::string& sourceName) {
    std::u16string_view text(xmlText);
    if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
    if (auto pages = readDirectly(text)) return pages;
    size_t size = 0;
    std::unique_ptr<char[]> buffer = XmlText::toUtf8Buffer(text, size);
    TreeReading r = readThroughTree(buffer.get(), size);
    if (!r.pages) notWellFormed(r, rt::toUtf8(text), sourceName);
    return r.pages;
}

std::shared_ptr<Contents::PageList> Contents::parsePages(std::string_view utf8, const std::string& sourceName) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    if (auto pages = readDirectly(utf8)) return pages;
    // The tree parser works in place: on a copy, whose bytes it rewrites.
    auto buffer = std::make_unique_for_overwrite<char[]>(utf8.size() + 1);
    std::memcpy(buffer.get(), utf8.data(), utf8.size());
    TreeReading r = readThroughTree(buffer.get(), utf8.size());
    if (!r.pages) notWellFormed(r, utf8, sourceName);
    return r.pages;
}

void Contents::parse(const rt::String& xmlText, const std::string& sourceName) {
    pages = parsePages(xmlText, sourceName);
}

void Contents::parse(std::string_view utf8, const std::string& sourceName) {
    pages = parsePages(utf8, sourceName);
}

std::shared_ptr<PageData> Contents::getPage(const std::optional<rt::String>& pageID) {
    // Before the file has loaded there is nothing to find; the answer is the same empty page
    // as for an unknown id.
    if (pages && pageID)
        for (auto& page : *pages)
            if (page->id == *pageID) return page;
    return std::make_shared<PageData>();
}

std::shared_ptr<LinkData> Contents::homeLink() {
    auto link = std::make_shared<LinkData>();
    link->id = homeID;
    link->level = 0;
    return link;
}

}  // namespace contents
