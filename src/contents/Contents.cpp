#include "contents/Contents.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/core/BookFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/core/XmlParts.h"

namespace contents {

namespace {

// Text is kept as written: no line-end normalisation (a text page turns CR and LF into
// breaks itself) and no blanking of white space inside attribute values. Fragment mode lets
// us see text and extra elements outside the root, which the reader itself would skip.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_eol & ~pugi::parse_wconv_attribute;

struct Reading {
    std::shared_ptr<Contents::PageList> pages;  // null when the text is not well-formed
    size_t errorOffset = 0;                     // then: where, in bytes, and why
    std::string reason;
    bool skipBlanks = false;   // the offset is at blanks before the fault
    bool bytesIntact = false;  // refused before the parser rewrote the bytes
};

// Bytes saved as UTF-16, which the file may not be: a byte-order mark, or a zero byte
// beside the first '<' (its other half, after it or before it by the byte order).
bool isUtf16(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 2) == "\xFF\xFE") return true;
    const size_t lt = bytes.find('<');
    if (lt == std::string_view::npos) return false;
    return (lt + 1 < bytes.size() && bytes[lt + 1] == '\0') || (lt > 0 && bytes[lt - 1] == '\0');
}

// Finds the first element, in document order, nested deeper than the file may nest. The
// walk is a loop, however deep the tree.
struct TooDeep : pugi::xml_tree_walker {
    pugi::xml_node element;
    bool for_each(pugi::xml_node& node) override {
        // The root element is at depth 0.
        if (node.type() != pugi::node_element || depth() < Contents::kDeepestNesting) return true;
        element = node;
        return false;
    }
};

// Parses the `size` bytes at `buffer` in place and builds the pages from the document tree.
// The parser rewrites the bytes, so the caller takes error positions from the untouched text.
Reading readPages(char* buffer, size_t size) {
    Reading r;
    r.bytesIntact = true;
    if (isUtf16(std::string_view(buffer, size))) {
        r.reason = "The file is UTF-16; save it as UTF-8";
        return r;
    }
    if (const size_t past = rt::xmlPartPastLimit(std::string_view(buffer, size)); past != std::string_view::npos) {
        r.errorOffset = past;
        r.reason = "More than " + std::to_string(rt::kMostXmlParts) + " elements, attributes and texts";
        return r;
    }
    r.bytesIntact = false;
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer_inplace(buffer, size, kParseOptions, pugi::encoding_utf8);
    if (!result) {
        r.errorOffset = static_cast<size_t>(result.offset);
        r.reason = result.description();
        return r;
    }
    // Exactly one root element, and nothing but white space, comments and declarations
    // around it.
    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            r.errorOffset = static_cast<size_t>(c.offset_debug());
            r.reason = "Text outside the root element";
            r.skipBlanks = true;
            return r;
        }
        if (c.type() != pugi::node_element) continue;
        if (root) {
            r.errorOffset = static_cast<size_t>(c.offset_debug());
            r.reason = "More than one root element";
            return r;
        }
        root = c;
    }
    if (!root) {
        r.errorOffset = size;
        r.reason = "No document element found";
        return r;
    }
    TooDeep tooDeep;
    if (!doc.traverse(tooDeep)) {
        r.errorOffset = static_cast<size_t>(tooDeep.element.offset_debug());
        r.reason = "Elements nested more than " + std::to_string(Contents::kDeepestNesting) + " levels deep";
        return r;
    }
    auto pages = std::make_shared<Contents::PageList>();
    size_t links = 0;
    for (pugi::xml_node page : root.children("page")) {
        if (pages->size() == Contents::kMostPages) {
            r.errorOffset = static_cast<size_t>(page.offset_debug());
            r.reason = "More than " + std::to_string(Contents::kMostPages) + " pages";
            return r;
        }
        auto data = std::make_shared<PageData>(page);
        links += data->links1->size() + data->links2->size();
        if (links > Contents::kMostLinks) {
            r.errorOffset = static_cast<size_t>(page.offset_debug());
            r.reason = "More than " + std::to_string(Contents::kMostLinks) + " links, past them in this page";
            return r;
        }
        pages->push_back(std::move(data));
    }
    r.pages = std::move(pages);
    return r;
}

[[noreturn]] void notWellFormed(const Reading& r, std::string_view original, const std::string& sourceName) {
    size_t at = r.errorOffset;
    if (r.skipBlanks)
        while (at < original.size() &&
               (original[at] == ' ' || original[at] == '\t' || original[at] == '\r' || original[at] == '\n'))
            ++at;
    const std::string where = rt::lineAndColumn(original, at);
    rt::warn(rt::printable("\"" + sourceName + "\" is not well-formed XML at " + where + ": " + r.reason), sourceName);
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
    // The loader's bytes are its text before decoding, and nothing reads them or the text
    // after this: the parser works on the bytes, without a copy of the file, and both go once
    // read (a content file may be 64 MB, three times that as bytes and text).
    rt::URLLoader& l = *rt::checked(loader);
    pages = parsePages(l.bytes, l.data, rt::BookFile::pathOf(dataFile).string());
    std::string().swap(l.bytes);
    rt::String().swap(l.data);
    rt::checked(onLoaded)();
}

std::shared_ptr<Contents::PageList> Contents::parsePages(const rt::String& xmlText, const std::string& sourceName) {
    std::u16string_view text(xmlText);
    if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
    // The parser works in place, on this copy; a fault is placed in a fresh one.
    std::string utf8 = rt::toUtf8(text);
    Reading r = readPages(utf8.data(), utf8.size());
    if (!r.pages) notWellFormed(r, rt::toUtf8(text), sourceName);
    return r.pages;
}

std::shared_ptr<Contents::PageList> Contents::parsePages(std::string_view utf8, const std::string& sourceName) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    // The parser works in place: on a copy, whose bytes it rewrites.
    std::string buffer(utf8);
    Reading r = readPages(buffer.data(), buffer.size());
    if (!r.pages) notWellFormed(r, utf8, sourceName);
    return r.pages;
}

std::shared_ptr<Contents::PageList> Contents::parsePages(std::string& bytes, const rt::String& xmlText,
                                                         const std::string& sourceName) {
    const size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    Reading r = readPages(bytes.data() + bom, bytes.size() - bom);
    if (r.pages) return r.pages;
    // A fault found before the parser ran is placed in the bytes; once they are rewritten, the
    // same fault is found and placed in the decoded text.
    if (r.bytesIntact) notWellFormed(r, std::string_view(bytes).substr(bom), sourceName);
    return parsePages(xmlText, sourceName);
}

void Contents::parse(const rt::String& xmlText, const std::string& sourceName) {
    pages = parsePages(xmlText, sourceName);
}

void Contents::parse(std::string_view utf8, const std::string& sourceName) {
    pages = parsePages(utf8, sourceName);
}

void Contents::resetStatics() {
    loader = nullptr;
    onLoaded = nullptr;
    pages = nullptr;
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
