#pragma once
// The two readers behind Contents::parse. The direct one goes through the file once, from
// its bytes straight to the pages, and knows only the constructs content files are made
// of; the tree one (pugixml) decides on everything else and words the faults.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contents/PageData.h"

namespace contents {

using PageList = std::vector<std::shared_ptr<PageData>>;

// Reads UTF-8 text (without byte order mark) that holds elements, attributes, text with
// character references, comments, processing instructions and CDATA outside the page
// fields. Gives null for anything else, and for any fault: the caller then hands the text
// to readThroughTree. Where it gives pages, they are those readThroughTree gives.
std::shared_ptr<PageList> readDirectly(std::string_view utf8);
// The same for decoded text, read as its UTF-8 form would be.
std::shared_ptr<PageList> readDirectly(std::u16string_view text);

struct TreeReading {
    std::shared_ptr<PageList> pages;  // null when the text is not well-formed
    size_t errorOffset = 0;           // then: where, in bytes, and why
    std::string reason;
    bool skipBlanks = false;  // the offset is at blanks before the fault
};

// Parses the `size` bytes at `buffer` in place (they are rewritten, so error positions are
// to be taken from a copy) and builds the pages from the document tree.
TreeReading readThroughTree(char* buffer, size_t size);

}  // namespace contents
