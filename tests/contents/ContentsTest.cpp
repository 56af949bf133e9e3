/*
 * Tests the content loader from outside: pages parsed from XML text, from raw bytes and from bytes
 * rewritten in place, lookup by id over the loaded list, the home link, and the single warning
 * plus TypeError that a malformed file gives. Small helpers wrap a page fragment in a <data> root
 * and reduce link lists to ids, so expectations stay short. Lookup tests depend on shared state in
 * Contents: parse replaces the page list only when it succeeds, and getPage reads whatever list is
 * current. Fault messages from the three readings are compared through refusalOf, which expects
 * each of them to throw and warn alike.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "contents/Contents.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "tests/contents/ContentsRefusal.h"

using contents::Contents;
using contents::PageData;

namespace {

// Wraps the fragment in a <data> root so that it becomes the root's only page. The size check
// reports a fragment that gives zero pages or several. Null is returned on an empty list so
// callers ASSERT on it instead of calling front() on nothing.
std::shared_ptr<PageData> onlyPage(const std::string& pageXml) {
    auto list = Contents::parsePages(rt::u("<data>" + pageXml + "</data>"), "test.xml");
    EXPECT_EQ(list->size(), 1u);
    return list->empty() ? nullptr : list->front();
}

// An unset id shows as "<unset>", so a link with no id optional stays distinct from one whose id
// is the empty string.
std::vector<rt::String> linkIds(const contents::LinkList& links) {
    std::vector<rt::String> ids;
    for (auto& l : links) ids.push_back(l->id.value_or(u"<unset>"));
    return ids;
}

// The two ids are compared as plain unsigned numbers, so a change to either value fails here.
TEST(Contents, Constants) {
    EXPECT_EQ(Contents::homeID, u"homePage");
    EXPECT_EQ(Contents::dataFile, u"Data/data.xml");
    EXPECT_EQ(Contents::id_music, 1u);
    EXPECT_EQ(Contents::id_speeches, 2u);
}

// Text fields come from child elements, and id comes from the attribute. The two <links> elements
// fill links1 and links2 in document order. Link B has no level attribute and reads as -1, while
// A's level="0" reads as 0.
TEST(Contents, ReadsEveryFieldOfAPage) {
    auto page = onlyPage(
        "<page id=\"text1\">"
        "<music>Media/m.mp3</music><type>textPage</type><title>درس یک</title>"
        "<image>Media/t.png</image><content>سلام</content>"
        "<links><link name=\"a\" id=\"A\" icon=\"i.png\" level=\"0\"/><link name=\"b\" id=\"B\"/></links>"
        "<links><link id=\"C\"/></links>"
        "<images><img targ=\"x.png\"/><img targ=\"y.png\"/></images>"
        "</page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id, u"text1");
    EXPECT_EQ(page->musicURL, u"Media/m.mp3");
    EXPECT_EQ(page->type, u"textPage");
    EXPECT_EQ(page->title, u"درس یک");
    EXPECT_EQ(page->imageTarget, u"Media/t.png");
    EXPECT_EQ(page->content, u"سلام");
    ASSERT_TRUE(page->links1 && page->links2 && page->images);
    EXPECT_EQ(linkIds(*page->links1), (std::vector<rt::String>{u"A", u"B"}));
    EXPECT_EQ(page->links1->at(0)->name.value_or(u""), u"a");
    EXPECT_EQ(page->links1->at(0)->iconURL.value_or(u""), u"i.png");
    EXPECT_EQ(page->links1->at(0)->level, 0);
    EXPECT_EQ(page->links1->at(1)->level, -1);
    EXPECT_EQ(linkIds(*page->links2), (std::vector<rt::String>{u"C"}));
    ASSERT_EQ(page->images->size(), 2u);
    EXPECT_EQ(page->images->at(0)->targURL, u"x.png");
    EXPECT_EQ(page->images->at(1)->targURL, u"y.png");
}

// An empty <page/> still gets non-null, empty lists. This differs from the page that getPage makes
// for an unknown id, whose lists are null.
TEST(Contents, PageWithoutListsHasEmptyListsAndEmptyTexts) {
    auto page = onlyPage("<page/>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id, u"");
    EXPECT_EQ(page->musicURL, u"");
    EXPECT_EQ(page->type, u"");
    EXPECT_EQ(page->title, u"");
    EXPECT_EQ(page->imageTarget, u"");
    EXPECT_EQ(page->content, u"");
    ASSERT_TRUE(page->links1 && page->links2 && page->images);
    EXPECT_TRUE(page->links1->empty());
    EXPECT_TRUE(page->links2->empty());
    EXPECT_TRUE(page->images->empty());
}

// Only direct <link> children of the first two <links> count: the bare <link>, the one nested in
// <group>, the differently cased <Link> and the third <links> are all skipped. Likewise only the
// first <images> counts, and only its direct <img> children, so images holds 1.png alone.
TEST(Contents, OnlyTheFirstTwoLinksAndTheFirstImagesCount) {
    auto page = onlyPage(
        "<page id=\"p\">"
        "<link id=\"direct\"/>"
        "<links><link id=\"A\"/><group><link id=\"deep\"/></group><Link id=\"case\"/></links>"
        "<img targ=\"outside.png\"/>"
        "<images><img targ=\"1.png\"/><x><img targ=\"deep.png\"/></x></images>"
        "<links><link id=\"B\"/></links>"
        "<images><img targ=\"2.png\"/></images>"
        "<links><link id=\"third\"/></links>"
        "</page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(linkIds(*page->links1), (std::vector<rt::String>{u"A"}));
    EXPECT_EQ(linkIds(*page->links2), (std::vector<rt::String>{u"B"}));
    ASSERT_EQ(page->images->size(), 1u);
    EXPECT_EQ(page->images->at(0)->targURL, u"1.png");
}

TEST(Contents, OneLinksElementLeavesTheSecondListEmpty) {
    auto page = onlyPage("<page><links><link id=\"A\"/></links></page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->links1->size(), 1u);
    ASSERT_TRUE(page->links2);
    EXPECT_TRUE(page->links2->empty());
}

// One title case; name labels the instance through PrintTo, and value is the title expected after
// parsing.
struct TextCase {
    const char* name;
    const char* xml;        // inside <title>…</title> unless it starts with "<title"
    const char16_t* value;  // expected title
};

// Found by argument-dependent lookup; gtest uses it to print the case by name in failure output
// instead of as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ElementText : public testing::TestWithParam<TextCase> {};

// A case that starts with "<title" supplies its own title elements (empty, nested, repeated or
// differently cased); any other case is wrapped in one title element.
TEST_P(ElementText, IsReadAsThePlatformReaderDoes) {
    const TextCase& c = GetParam();
    // rfind with start 0 can only match at the beginning, so this is a starts-with test.
    std::string body = std::string(c.xml).rfind("<title", 0) == 0 ? c.xml : std::string("<title>") + c.xml + "</title>";
    auto page = onlyPage("<page id=\"p\">" + body + "</page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, rt::String(c.value)) << c.name;
}

// White space is trimmed only at the ends; references and CDATA are decoded, comments are dropped,
// and [[..]] stays as written. Once a title holds a child element, or there are several title
// elements, the result is the markup of the whole title element(s). It is indented two spaces per
// level where elements hold no text, writes an empty element as "<z />", and joins repeated titles
// with a newline. <Title> does not count as a title.
INSTANTIATE_TEST_SUITE_P(
    Contents, ElementText,
    testing::Values(TextCase{"plain", "abc", u"abc"}, TextCase{"trimmed at both ends", " \t\r\n abc \n\t", u"abc"},
                    TextCase{"inner breaks stay", "\n  one\n  two\r\nthree\n", u"one\n  two\r\nthree"},
                    TextCase{"only white space", " \n\t ", u""}, TextCase{"empty element", "<title/>", u""},
                    TextCase{"references decoded", "a &amp; b &lt;c&gt; &#1587;&#x644;", u"a & b <c> سل"},
                    TextCase{"cdata is text", "<![CDATA[ <b>x</b> ]]>", u"<b>x</b>"},
                    TextCase{"brackets stay as written", "[[b]]bold[[/b]] text", u"[[b]]bold[[/b]] text"},
                    TextCase{"comment is not text", "a<!-- note -->b", u"ab"},
                    TextCase{"child element gives markup", "a <b>bold</b>", u"<title>a <b>bold</b></title>"},
                    TextCase{"nested element gives markup", "<title><x y=\"1\"><z/></x></title>",
                             u"<title>\n  <x y=\"1\">\n    <z />\n  </x>\n</title>"},
                    TextCase{"repeated element gives markup", "<title>A</title><title>B</title>",
                             u"<title>A</title>\n<title>B</title>"},
                    TextCase{"case counts", "<title/><Title>no</Title>", u""}));

// Content is trimmed like a title: the leading blank lines and the trailing CR LF go, while the
// blank line between "one" and "two" stays.
TEST(Contents, ContentKeepsInnerLineBreaksAndLosesOuterOnes) {
    auto page = onlyPage("<page><content>\n\n[[p]]one\n\ntwo[[/p]]\r\n</content></page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->content, u"[[p]]one\n\ntwo[[/p]]");
}

// Attribute values are kept exactly: the blanks around " p " and the tab and newline inside the
// link name survive without being turned into spaces.
TEST(Contents, PageAttributesAndLinkAttributesAreNotTrimmedOrNormalised) {
    auto page = onlyPage("<page id=\" p \"><links><link name=\" a\tb\nc \" id=\"x\"/></links></page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id, u" p ");
    EXPECT_EQ(page->links1->at(0)->name.value_or(u""), u" a\tb\nc ");
}

// The page id comes only from the attribute, so an <id> child is ignored, as is any element the
// page does not know.
TEST(Contents, IdChildAndOtherElementsAreIgnored) {
    auto page = onlyPage("<page><id>nope</id><other>x</other><title>T</title></page>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id, u"");
    EXPECT_EQ(page->title, u"T");
}

// A prolog and a comment before the root are accepted, and the root's name does not matter. Only
// direct children named exactly "page" become pages, in document order: 1, 2, 3.
TEST(Contents, OnlyPageChildrenOfTheRootArePagesInDocumentOrder) {
    auto list = Contents::parsePages(
        u"<?xml version=\"1.0\"?><!-- book --><anyRoot>"
        u"<page id=\"1\"/><Page id=\"case\"/><section><page id=\"deep\"/></section>"
        u"<page id=\"2\"/><page id=\"3\"/></anyRoot>",
        "test.xml");
    std::vector<rt::String> ids;
    for (auto& p : *list) ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<rt::String>{u"1", u"2", u"3"}));
}

// Two pages share id "a". getPage returns the first one, as the same shared_ptr on every call,
// identical to the list's front, not a copy. "A" misses and gives an empty page with id "", so
// matching is case-sensitive.
TEST(Contents, GetPageFindsTheFirstPageWithThatIdEveryTime) {
    Contents::parse(
        u"<data><page id=\"a\"><title>first</title></page><page id=\"b\"/>"
        u"<page id=\"a\"><title>second</title></page></data>");
    auto a1 = Contents::getPage(u"a");
    auto a2 = Contents::getPage(rt::String(u"a"));
    EXPECT_EQ(a1->title, u"first");
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(a1, Contents::pageList()->front());
    EXPECT_EQ(Contents::getPage(u"b")->id, u"b");
    EXPECT_NE(Contents::getPage(u"A")->id, u"a") << "ids compare exactly";
}

// Each miss builds a fresh page (the two pointers differ), with empty texts and null lists, and
// traces "page data is not generated" once. The parsed <page/> has an empty id, yet the nullopt
// lookup does not return it: that page would have non-null empty lists.
TEST(Contents, UnknownIdGivesANewEmptyPageEachTime) {
    rt::TraceCapture cap;
    Contents::parse(u"<data><page id=\"a\"/><page/></data>");
    auto e1 = Contents::getPage(u"nope");
    auto e2 = Contents::getPage(u"nope");
    EXPECT_NE(e1, e2);
    for (auto& e : {e1, e2}) {
        EXPECT_EQ(e->id, u"");
        EXPECT_EQ(e->title, u"");
        EXPECT_FALSE(e->links1);
        EXPECT_FALSE(e->links2);
        EXPECT_FALSE(e->images);
    }
    EXPECT_EQ(cap.traces(), (std::vector<std::string>{"page data is not generated", "page data is not generated"}));
    // A link without an id names no page, not even one without an id attribute.
    auto none = Contents::getPage(std::nullopt);
    EXPECT_FALSE(none->links1);
}

// A root without page children leaves a non-null but empty list, so every lookup misses, the home
// page included.
TEST(Contents, RootWithoutPagesGivesAnEmptyList) {
    Contents::parse(u"<data><chapter/></data>");
    ASSERT_TRUE(Contents::pageList());
    EXPECT_TRUE(Contents::pageList()->empty());
    EXPECT_FALSE(Contents::getPage(u"homePage")->links1);
}

// With no list loaded, pageList() is null, and getPage still returns a non-null empty page instead
// of failing.
TEST(Contents, NothingIsFoundBeforeTheFileHasLoaded) {
    EXPECT_FALSE(Contents::pageList());
    auto page = Contents::getPage(u"homePage");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->links1);
}

// Each call builds a new link: id homePage, level 0, name and icon unset. Changing one returned
// link therefore cannot affect the next call's.
TEST(Contents, HomeLinkIsNewAtEveryRead) {
    auto a = Contents::homeLink();
    auto b = Contents::homeLink();
    EXPECT_NE(a, b);
    for (auto& l : {a, b}) {
        EXPECT_EQ(l->id.value_or(u""), u"homePage");
        EXPECT_EQ(l->level, 0);
        EXPECT_FALSE(l->name.has_value());
        EXPECT_FALSE(l->iconURL.has_value());
    }
}

struct BadCase {
    const char* name;
    const char16_t* text;
    const char* where;  // "line L, column C"
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class NotWellFormed : public testing::TestWithParam<BadCase> {};

// A good parse first sets a one-page list. The bad parse must then throw, write exactly one
// warning naming the quoted file and the position, and leave that earlier list in place.
TEST_P(NotWellFormed, FailsWithOneLineNamingTheFileAndPosition) {
    const BadCase& c = GetParam();
    Contents::parse(u"<data><page id=\"kept\"/></data>");
    rt::TraceCapture cap;
    EXPECT_THROW(Contents::parse(c.text, "book/Data/data.xml"), rt::TypeError) << c.name;
    ASSERT_EQ(cap.warnings().size(), 1u) << c.name;
    const std::string& w = cap.warnings()[0];
    EXPECT_NE(w.find("\"book/Data/data.xml\""), std::string::npos) << w;
    EXPECT_NE(w.find(c.where), std::string::npos) << c.name << ": " << w;
    // The page list of the last good parse stays.
    ASSERT_EQ(Contents::pageList()->size(), 1u);
    EXPECT_EQ(Contents::pageList()->front()->id, u"kept");
}

INSTANTIATE_TEST_SUITE_P(
    Contents, NotWellFormed,
    testing::Values(BadCase{"mismatched end tag", u"<data>\n  <page>\n  </pgae>\n</data>", "line 3, column"},
                    BadCase{"unclosed root", u"<data>\n<page/>\n", "line 2, column 8"},
                    BadCase{"bad tag", u"<data><1/></data>", "line 1, column 8"},
                    BadCase{"column counts characters", u"<d t=\"سلام\"><</d>", "line 1, column 14"},
                    BadCase{"empty text", u"", "line 1, column 1"}, BadCase{"plain text", u"hello", "line 1, column 1"},
                    BadCase{"two roots", u"<a/>\n<b/>", "line 2, column 2"},
                    BadCase{"text after the root", u"<a/>\n\n  tail", "line 3, column 3"}));

}  // namespace

namespace {

// One document is read three ways: as bytes with a byte-order mark and CR LF, as decoded text, and
// in place. Each must give one page with equal fields: the title trimmed with &amp; decoded, the
// content keeping its inner CR LF, and level 2 with equal link names.
TEST(Contents, TheFileBytesGiveTheSamePagesAsTheirText) {
    const std::string utf8 =
        "\xEF\xBB\xBF<data>\r\n<page id=\"p\"><title> سلام &amp; دنیا </title><content>a\r\nb</content>"
        "<links><link name=\"\xD8\xB3 x\" id=\"q\" level=\"2\"/></links></page></data>";
    auto fromBytes = Contents::parsePages(std::string_view(utf8), "bytes.xml");
    auto fromText = Contents::parsePages(rt::fromUtf8(utf8), "text.xml");
    // A copy is handed to the in-place reading so that utf8 itself stays unchanged for the other
    // readings.
    std::string rewritten = utf8;
    auto inPlace = Contents::parsePages(rewritten, rt::fromUtf8(utf8), "in-place.xml");
    for (const auto& other : {fromText, inPlace}) {
        ASSERT_EQ(fromBytes->size(), 1u);
        ASSERT_EQ(other->size(), 1u);
        const PageData& a = *fromBytes->front();
        const PageData& b = *other->front();
        EXPECT_EQ(a.id, u"p");
        EXPECT_EQ(a.title, u"سلام & دنیا");
        EXPECT_EQ(a.content, u"a\r\nb");
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.content, b.content);
        ASSERT_EQ(a.links1->size(), 1u);
        ASSERT_EQ(b.links1->size(), 1u);
        EXPECT_EQ(a.links1->front()->name, b.links1->front()->name);
        EXPECT_EQ(a.links1->front()->level, 2);
    }
}

// The load parses the file's bytes in place and places a fault in the decoded text: the
// message is the one the untouched bytes give, also after bytes that are not UTF-8.
TEST(Contents, TheLoadsReadingInPlaceTellsAFaultAsTheBytesReadingDoes) {
    // Each of these must be refused, covering multi-byte characters, a mark with CR LF and
    // references, invalid UTF-8, text after the root, and empty input.
    const char* cases[] = {
        "<d>\n  <t>\xD8\xB3\xD9\x84</x>\n</d>",                       // after two-byte characters
        "\xEF\xBB\xBF<d>\r\n<t a=\"&amp;\">x &lt; y</t>\r\n<u></d>",  // mark, CR LF, entities
        "<d>\n<t>\xFF\xFE bad \xC3 bytes</t><t a=\"1\"></d>",         // bytes that are not UTF-8
        "<a/>\n\n  tail",                                             // text after the root
        "",                                                           // nothing
    };
    for (const char* c : cases) {
        const std::string utf8 = c;
        auto told = [&](auto&& read) {
            rt::TraceCapture cap;
            EXPECT_THROW(read(), rt::TypeError) << c;
            return cap.warnings();
        };
        const auto fromView = told([&] { return Contents::parsePages(std::string_view(utf8), "f.xml"); });
        std::string rewritten = utf8;
        // The bytes keep the three-byte mark, but the decoded text passed beside them does not.
        // The position must still come out as the bytes reading gives it.
        const std::string text = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? utf8.substr(3) : utf8;
        const auto inPlace = told([&] { return Contents::parsePages(rewritten, rt::fromUtf8(text), "f.xml"); });
        // The bytes reading gives exactly one warning, and the in-place warnings must match it
        // line for line.
        ASSERT_EQ(fromView.size(), 1u) << c;
        EXPECT_EQ(inPlace, fromView) << c;
    }
}

TEST(Contents, PositionsOfFaultsInBytesCountCharacters) {
    rt::TraceCapture cap;
    EXPECT_THROW(Contents::parse(std::string_view("<d>\n  <t>\xD8\xB3\xD9\x84</x>\n</d>"), "f.xml"), rt::TypeError);
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("\"f.xml\" is not well-formed XML at line 2, column 10:"), std::string::npos)
        << cap.warnings()[0];
    EXPECT_FALSE(Contents::pageList());
}

}  // namespace

namespace {

// times <= 0 gives an empty string.
std::string repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// A title holding a chain of `levels` elements, and its markup as written with `indent`.
std::string titleChain(int levels) {
    // levels 1 gives "<title><a/></title>"; levels 3 gives "<title><a><a><a/></a></a></title>".
    return "<title>" + repeated("<a>", levels - 1) + "<a/>" + repeated("</a>", levels - 1) + "</title>";
}

// Each <a> goes on its own line, prefixed by indent repeated by its depth, and the innermost is
// written "<a />". For levels 2 and indent "  " this gives "<title>\n  <a>\n    <a />\n
// </a>\n</title>".
std::string titleChainMarkup(int levels, const std::string& indent) {
    std::string out = "<title>";
    for (int i = 1; i < levels; ++i) out += "\n" + repeated(indent, i) + "<a>";
    out += "\n" + repeated(indent, levels) + "<a />";
    for (int i = levels - 1; i >= 1; --i) out += "\n" + repeated(indent, i) + "</a>";
    return out + "\n</title>";
}

// Up to kIndentedLevels levels the markup is indented two spaces per level. Past that, the whole
// title keeps its line breaks but gets no indent. This is checked at 1 and 2 levels, at the limit,
// one past it, and at the deepest chain allowed.
TEST(Contents, MarkupIsIndentedUpToItsIndentedLevelsAndWrittenWithoutIndentBeyond) {
    const int indented = PageData::kIndentedLevels;
    // The deepest chain a title may hold under the documented nesting limit: the root and the
    // page stand above it.
    const int deepest = 1000 - 3;
    for (int levels : {1, 2, indented, indented + 1, deepest}) {
        auto page = onlyPage("<page>" + titleChain(levels) + "</page>");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->title, rt::fromUtf8(titleChainMarkup(levels, levels <= indented ? "  " : "")))
            << levels << " levels";
    }
}

// The deepest allowed chain parses to unindented markup. One more level must be refused where its
// innermost <a> opens, with the same single warning from all three readings.
TEST(Contents, ElementsNestAsDeepAsTheLimitAndAnyDeeperIsRefusedWhereItOpens) {
    auto document = [](int titleLevels) { return "<d>\n<page id=\"p\">" + titleChain(titleLevels) + "</page></d>"; };
    // Built from the documented limit, so that moving it fails here.
    const int deepest = 1000 - 3;
    auto pages = Contents::parsePages(std::string_view(document(deepest)), "f.xml");
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ(pages->front()->title, rt::fromUtf8(titleChainMarkup(deepest, "")));

    const std::string tooDeep = document(deepest + 1);
    // Line 2; the column of the name in the innermost element's tag, the last one opened.
    const size_t column = tooDeep.rfind("<a") - tooDeep.find('\n') + 1;
    const std::string told = contentstest::refusalOf(tooDeep);
    EXPECT_NE(told.find("\"f.xml\" is not well-formed XML at line 2, column " + std::to_string(column) +
                        ": Elements nested more than 1000 levels deep"),
              std::string::npos)
        << told;
}

// One UTF-16 encoding to try: byte order, whether a byte-order mark leads, and the text to encode.
struct Utf16Case {
    const char* name;
    bool bigEndian;
    bool byteOrderMark;
    const char16_t* text;
};

// Each UTF-16 unit becomes two bytes in the chosen order, after U+FEFF when a mark is wanted. For
// example, '<' (0x003C) becomes 3C 00 little-endian and 00 3C big-endian.
std::string utf16Bytes(const Utf16Case& c) {
    std::u16string text = c.byteOrderMark ? u"\uFEFF" : u"";
    text += c.text;
    std::string bytes;
    for (char16_t ch : text) {
        const char low = static_cast<char>(ch & 0xFF), high = static_cast<char>(ch >> 8);
        bytes += c.bigEndian ? high : low;
        bytes += c.bigEndian ? low : high;
    }
    return bytes;
}

TEST(Contents, AFileSavedAsUtf16IsToldToBeSavedAsUtf8) {
    const char16_t* book =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<d><page id=\"p\"><title>سلام</title></page></d>";
    const Utf16Case cases[] = {
        {"little-endian with a byte-order mark", false, true, book},
        {"big-endian with a byte-order mark", true, true, book},
        {"little-endian", false, false, book},
        {"big-endian", true, false, book},
        {"little-endian after a line break", false, false, u"\n<d/>"},
        {"big-endian after a line break", true, false, u"\n<d/>"},
    };
    for (const Utf16Case& c : cases) {
        const std::string told = contentstest::refusalOf(utf16Bytes(c));
        EXPECT_NE(
            told.find("\"f.xml\" is not well-formed XML at line 1, column 1: The file is UTF-16; save it as UTF-8"),
            std::string::npos)
            << c.name << ": " << told;
    }
}

}  // namespace
