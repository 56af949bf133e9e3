#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "platform/core/String.h"

namespace contents {

// A link to a page, as a `link` element of the content file describes it. The text fields
// are unset (nullopt) only on a link built without XML; read from a file, a missing
// attribute gives the empty text.
class LinkData {
public:
    explicit LinkData(pugi::xml_node linkXML = pugi::xml_node());

    // Where the link puts itself in the history: -1 appends, N keeps the first N entries.
    int32_t level = 0;
    std::optional<rt::String> name;
    std::optional<rt::String> id;
    std::optional<rt::String> iconURL;

    // The attribute text of `level` as the link stores it: empty (or missing) gives -1,
    // anything else goes through Number and uint, kept as the signed bit pattern.
    static int32_t levelFromText(const rt::String& text);
};

using LinkList = std::vector<std::shared_ptr<LinkData>>;

}  // namespace contents
