#include "contents/PageData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/core/Trace.h"

namespace contents {

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isXmlSpace(s[b])) ++b;
    while (e > b && isXmlSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// True when the element holds text next to child elements.
bool holdsMixedContent(pugi::xml_node element) {
    bool text = false, elements = false;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            elements = true;
        else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text = true;
    }
    return text && elements;
}

// How an element's tree is laid out: whether some element in it holds text next to child
// elements, and how many levels of elements lie below it. pugixml's walk is a loop, not a
// recursion, so a tree as deep as the file may nest walks without growing the stack.
struct TreeShape : pugi::xml_tree_walker {
    bool mixed = false;
    int levels = 0;

    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) return true;
        levels = std::max(levels, depth() + 1);
        mixed = holdsMixedContent(node);
        return !mixed;
    }
};

TreeShape shapeOf(pugi::xml_node element) {
    TreeShape shape;
    shape.mixed = holdsMixedContent(element);
    if (!shape.mixed) element.traverse(shape);
    return shape;
}

// The element printed as XML without the final line break: indented two blanks per level,
// except where text sits between elements, which is printed as it stands so that no white
// space is added to the text. A line's indent grows with its depth, so that the text of a
// tree deeper than a book's markup ever is would grow with the square of its depth: such a
// tree keeps its line breaks and loses the indent.
void appendMarkup(std::string& out, pugi::xml_node element) {
    StringWriter w;
    const TreeShape shape = shapeOf(element);
    const unsigned flags = shape.mixed ? pugi::format_raw : pugi::format_indent;
    const char* indent = shape.levels <= PageData::kIndentedLevels ? "  " : "";
    element.print(w, indent, flags, pugi::encoding_utf8);
    while (!w.out.empty() && (w.out.back() == '\n' || w.out.back() == '\r')) w.out.pop_back();
    out += w.out;
}

// The value of the page's child elements of one name: nothing gives the empty text; one
// element holding only text gives that text, references decoded and trimmed at both ends;
// an element with child elements, or a name that occurs more than once, gives the markup
// of those elements, one per line.
rt::String elementValue(pugi::xml_node page, const char* name, pugi::xml_node first, int count) {
    if (count == 0) return rt::String();
    bool simple = count == 1;
    if (simple) {
        for (pugi::xml_node c = first.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) {
                simple = false;
                break;
            }
    }
    if (simple) {
        pugi::xml_node only = first.first_child();
        if (only && !only.next_sibling()) return rt::fromUtf8(trimmed(only.value()));
        std::string text;
        for (pugi::xml_node c = first.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
        return rt::fromUtf8(trimmed(text));
    }
    std::string markup;
    bool firstOne = true;
    for (pugi::xml_node e : page.children(name)) {
        if (!firstOne) markup += '\n';
        firstOne = false;
        appendMarkup(markup, e);
    }
    return rt::fromUtf8(markup);
}

void readLinks(pugi::xml_node links, LinkList& into, const rt::String& pageId) {
    if (!links) return;
    auto children = links.children("link");
    const size_t count = static_cast<size_t>(std::distance(children.begin(), children.end()));
    const size_t kept = std::min(count, PageData::kMostRows);
    if (kept < count)
        rt::warn("page \"" + rt::printable(rt::toUtf8(pageId)) + "\" lists " + std::to_string(count) +
                 " links; its menu shows the first " + std::to_string(kept));
    into.reserve(kept);
    for (pugi::xml_node l : children) {
        if (into.size() == kept) break;
        into.push_back(std::make_shared<LinkData>(l));
    }
}

enum Field { Music, Type, Title, Image, Content, FieldCount };
constexpr const char* kFieldNames[FieldCount] = {"music", "type", "title", "image", "content"};

}  // namespace

PageData::PageData(pugi::xml_node inputXML) {
    if (!inputXML) {
        rt::trace("page data is not generated");
        return;
    }
    id = rt::fromUtf8(inputXML.attribute("id").value());

    // One walk over the page's direct children finds everything the page reads.
    pugi::xml_node fields[FieldCount];
    int counts[FieldCount] = {};
    pugi::xml_node links[2];
    int linksFound = 0;
    pugi::xml_node imagesNode;
    for (pugi::xml_node c = inputXML.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* n = c.name();
        if (std::strcmp(n, "links") == 0) {
            if (linksFound < 2) links[linksFound] = c;
            ++linksFound;
            continue;
        }
        if (std::strcmp(n, "images") == 0) {
            if (!imagesNode) imagesNode = c;
            continue;
        }
        for (int f = 0; f < FieldCount; ++f)
            if (std::strcmp(n, kFieldNames[f]) == 0) {
                if (counts[f]++ == 0) fields[f] = c;
                break;
            }
    }
    musicURL = elementValue(inputXML, kFieldNames[Music], fields[Music], counts[Music]);
    type = elementValue(inputXML, kFieldNames[Type], fields[Type], counts[Type]);
    title = elementValue(inputXML, kFieldNames[Title], fields[Title], counts[Title]);
    imageTarget = elementValue(inputXML, kFieldNames[Image], fields[Image], counts[Image]);
    content = elementValue(inputXML, kFieldNames[Content], fields[Content], counts[Content]);

    links1 = std::make_shared<LinkList>();
    links2 = std::make_shared<LinkList>();
    images = std::make_shared<ImageList>();
    readLinks(links[0], *links1, id);
    readLinks(links[1], *links2, id);
    if (imagesNode) {
        auto imgs = imagesNode.children("img");
        images->reserve(static_cast<size_t>(std::distance(imgs.begin(), imgs.end())));
        for (pugi::xml_node i : imgs) images->push_back(std::make_shared<ImageData>(i));
    }
}

}  // namespace contents
