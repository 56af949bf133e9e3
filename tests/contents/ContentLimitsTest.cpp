// What a content file may make the program build (docs/book-files.md): each limit by its
// documented number, read at the limit and refused or cut one past it. The files are built from
// the documented numbers, not from the constants, so that a raised limit fails here at once
// instead of making these files grow with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contents/Contents.h"
#include "pageManager/pageTypes/MenuElement.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/core/XmlParts.h"
#include "tests/contents/ContentsRefusal.h"

using contents::Contents;
using contents::PageData;

namespace {

// The line the reading of a file's bytes gives for a refused file: for faults found in the
// tree, whose placing the three ways share (ContentsTest), and which are costly to build thrice.
std::string bytesRefusal(const std::string& bytes) {
    rt::TraceCapture cap;
    EXPECT_THROW(Contents::parsePages(std::string_view(bytes), "f.xml"), rt::TypeError);
    return cap.warnings().size() == 1 ? cap.warnings()[0] : std::string();
}

std::string times(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string linkElements(size_t n) {
    return times("<link name='n' id='p'/>", n);
}

}  // namespace

TEST(ContentLimits, EachLimitIsItsDocumentedNumber) {
    struct Limit {
        const char* what;
        size_t value;
        size_t documented;
    };
    const Limit limits[] = {
        {"elements nested", static_cast<size_t>(Contents::kDeepestNesting), 1000},
        {"UTF-16 units of a row's name", pageManager::pageTypes::MenuElement::kLongestName, 4096},
        {"elements, attributes and texts of a file", rt::kMostXmlParts, 1000000},
        {"pages", Contents::kMostPages, 100000},
        {"links in a file", Contents::kMostLinks, 200000},
        {"links in a list (rows of a menu)", PageData::kMostRows, 2000},
        {"UTF-16 units of a menu's names", pageManager::pageTypes::PageMenus::kMostText, 100000},
    };
    for (const Limit& l : limits) EXPECT_EQ(l.value, l.documented) << l.what;
}

TEST(ContentLimits, AMillionPartsAreReadAndOneMoreIsRefusedWhereItStands) {
    // The root and one page with an attribute, then empty elements: a million parts in all.
    const std::string head = "<d>\n<page id='p'/>";
    const std::string atLimit = head + times("<x/>", 1000000 - 3) + "</d>";
    rt::TraceCapture quiet;
    auto pages = Contents::parsePages(std::string_view(atLimit), "f.xml");
    ASSERT_EQ(pages->size(), 1u);

    const std::string over = head + times("<x/>", 1000000 - 2) + "</d>";
    const size_t column = over.size() - 4 - 4 - over.find('\n');  // the last <x/>
    EXPECT_NE(contentstest::refusalOf(over).find("\"f.xml\" is not well-formed XML at line 2, column " +
                                                 std::to_string(column) +
                                                 ": More than 1000000 elements, attributes and texts"),
              std::string::npos);
}

TEST(ContentLimits, AHundredThousandPagesAreReadAndOneMoreIsRefusedWhereItOpens) {
    const std::string atLimit = "<d>\n" + times("<page/>", 100000) + "</d>";
    auto pages = Contents::parsePages(std::string_view(atLimit), "f.xml");
    EXPECT_EQ(pages->size(), 100000u);

    const std::string over = "<d>\n" + times("<page/>", 100001) + "</d>";
    const size_t column = 7 * 100000 + 2;  // the name in the page's tag
    const std::string told = bytesRefusal(over);
    EXPECT_NE(told.find("at line 2, column " + std::to_string(column) + ": More than 100000 pages"), std::string::npos)
        << told;
}

TEST(ContentLimits, TwoHundredThousandLinksAreReadAndThePageThatPassesThemIsRefused) {
    // Both lists of a page count: 100 pages of 1,000 + 1,000 links.
    const std::string page =
        "<page><links>" + linkElements(1000) + "</links><links>" + linkElements(1000) + "</links></page>";
    const std::string pages = times(page, 100);
    const std::string atLimit = "<d>" + pages + "</d>";
    auto read = Contents::parsePages(std::string_view(atLimit), "f.xml");
    ASSERT_EQ(read->size(), 100u);
    EXPECT_EQ(read->back()->links2->size(), 1000u);

    const std::string over = "<d>" + pages + "\n<page><links><link/></links></page></d>";
    const std::string told = bytesRefusal(over);
    EXPECT_NE(told.find("at line 2, column 2: More than 200000 links"), std::string::npos) << told;
}

TEST(ContentLimits, AListOfLinksIsCutToTwoThousandWithOneLine) {
    struct Case {
        size_t links;
        size_t kept;
    };
    for (const Case c : {Case{2000, 2000}, Case{2001, 2000}, Case{5000, 2000}}) {
        SCOPED_TRACE(c.links);
        const std::string file = "<d><page id='long&#10;list'><links>" + linkElements(c.links) + "</links><links>" +
                                 linkElements(c.links) + "</links></page></d>";
        rt::TraceCapture captured;
        auto pages = Contents::parsePages(std::string_view(file), "f.xml");
        ASSERT_EQ(pages->size(), 1u);
        EXPECT_EQ(pages->front()->links1->size(), c.kept);
        EXPECT_EQ(pages->front()->links2->size(), c.kept);
        if (c.links == c.kept) {
            EXPECT_TRUE(captured.warnings().empty());
            continue;
        }
        // One line for each list, the page's name quoted on one line.
        const std::string line =
            "page \"long\\nlist\" lists " + std::to_string(c.links) + " links; its menu shows the first 2000";
        ASSERT_EQ(captured.warnings().size(), 2u);
        for (const std::string& w : captured.warnings()) EXPECT_NE(w.find(line), std::string::npos) << w;
    }
}
