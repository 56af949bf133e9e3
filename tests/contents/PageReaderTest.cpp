// The direct reader against the tree reader: where the direct one gives pages, they must be
// the tree's; what it declines, the tree decides.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contents/PageReader.h"

namespace {

using contents::PageList;

// The buffer gets a trailing '\0', but the length passed excludes it, so the reader sees exactly
// the document's bytes.
std::shared_ptr<PageList> throughTree(const std::string& utf8) {
    std::vector<char> buffer(utf8.begin(), utf8.end());
    buffer.push_back('\0');
    return contents::readThroughTree(buffer.data(), utf8.size()).pages;
}

std::string show(const rt::String& s) {
    return rt::toUtf8(s);
}

// The pages as one text, every field and list item named, for readable differences.
std::string describe(const PageList& pages) {
    // Each page goes on one line, and each link as {name|id|icon|level}. "-" marks an unset
    // optional and " null" a null list, so a null list and an empty one describe differently.
    std::ostringstream o;
    auto links = [&](const char* name, const std::shared_ptr<contents::LinkList>& list) {
        o << " " << name << (list ? "" : " null") << "[";
        if (list)
            for (auto& l : *list)
                o << "{" << (l->name ? show(*l->name) : "-") << "|" << (l->id ? show(*l->id) : "-") << "|"
                  << (l->iconURL ? show(*l->iconURL) : "-") << "|" << l->level << "}";
        o << "]";
    };
    for (auto& p : pages) {
        o << "page id=" << show(p->id) << " music=" << show(p->musicURL) << " type=" << show(p->type)
          << " title=" << show(p->title) << " image=" << show(p->imageTarget) << " content=" << show(p->content);
        links("links1", p->links1);
        links("links2", p->links2);
        o << " images" << (p->images ? "" : " null") << "[";
        if (p->images)
            for (auto& i : *p->images) o << show(i->targURL) << ";";
        o << "]\n";
    }
    return o.str();
}

// Null when the direct reader declines; otherwise the tree must agree. The decoded text
// must be read as its UTF-8 form is.
std::shared_ptr<PageList> directChecked(const std::string& utf8) {
    // The decoded text is checked first. The direct reader must accept or decline it just as it
    // does its UTF-8 form, and anything it reads must match the tree over that UTF-8. The raw
    // bytes are then checked against the tree the same way, and only their result is returned.
    const rt::String text = rt::fromUtf8(utf8);
    const std::string textUtf8 = rt::toUtf8(text);
    auto fromText = contents::readDirectly(text);
    // Only acceptance is compared here; the fields are compared below through describe.
    EXPECT_EQ(!fromText, !contents::readDirectly(textUtf8)) << utf8;
    if (fromText) {
        auto tree = throughTree(textUtf8);
        EXPECT_TRUE(tree) << "the tree refuses what the direct reader read:\n" << textUtf8;
        if (tree) {
            EXPECT_EQ(describe(*fromText), describe(*tree)) << textUtf8;
        }
    }
    auto direct = contents::readDirectly(utf8);
    // Declining is not a failure, since the tree decides those documents.
    if (!direct) return nullptr;
    auto tree = throughTree(utf8);
    EXPECT_TRUE(tree) << "the tree refuses what the direct reader read:\n" << utf8;
    if (tree) {
        EXPECT_EQ(describe(*direct), describe(*tree)) << utf8;
    }
    return direct;
}

// A mix of well-formed entity and character references and malformed ones (no digits, no
// semicolon, unknown names, a bare &). Both readers must treat each of them the same way.
const std::string kReferences =
    "&amp;&lt;&gt;&quot;&apos; &#1587;&#x644;&#X41;&#x41;&#xaF; &#x; &#; &am; &ampx; &#12a; &#x1F600; &#xD800; "
    "&#x110000; &#x7FFFFFFF; &#4294967361; &unknown; &q &#x41 &";

// Documents made only of what the direct reader knows.
const std::vector<std::string>& readable() {
    // The list is built once and shared by the tests that call this.
    static const std::vector<std::string> docs = [] {
        std::vector<std::string> d = {
            "<data/>",
            "<data></data>",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- book -->\n<data>\n  <page id=\"a\"/>\n</data>\n<!-- end "
            "-->\n",
            "<data><page id=\"p\"><music>m.mp3</music><type>textPage</type><title>درس یک</title>"
            "<image>t.png</image><content>\n  [[p]]سلام[[/p]]\r\n  </content>"
            "<links><link name=\"a\" id=\"A\" icon=\"i.png\" level=\"0\"/><link name='b' id='B'></link></links>"
            "<links><link id=\"C\"/></links><images><img targ=\"x.png\"/><img "
            "targ=\"y.png\"></img></images></page></data>",
            "<data><page id=\"p\"><link id=\"direct\"/><links><link id=\"A\"/><group><link id=\"deep\"/></group>"
            "<Link id=\"case\"/></links><img targ=\"outside.png\"/><images><img targ=\"1.png\"/><x><img "
            "targ=\"d\"/></x>"
            "</images><links><link id=\"B\"/></links><images><img targ=\"2.png\"/></images><links><link "
            "id=\"3\"/></links>"
            "</page></data>",
            "<anyRoot><page id=\"1\"/><Page id=\"case\"/><section><page id=\"deep\"/></section><page "
            "id=\"2\"/></anyRoot>",
            "<data><page id=\" p \" id=\"second\"><title a='1' b = \"2\" >\t T \n</title><other>x<y/>z</other>"
            "<links><link name=\" a\tb\nc \" id=\"x\" name=\"again\" level=\" 4 \" level=\"9\"/></links></page></data>",
            "<data><page><title/><content></content><music>  </music></page><page/></data>",
            "<data><page><links><link level=\"0\"/><link level=\"007\"/><link level=\"123456789\"/>"
            "<link level=\"1234567890\"/><link level=\"4294967295\"/><link level=\"2.5\"/><link level=\"0x1F\"/>"
            "<link level=\"\"/><link level=\"-3\"/><link level=\"+3\"/><link level=\"1e2\"/></links></page></data>",
            "<data><page id=\"x &amp; y\"><title>a " + kReferences + " b</title><content>" + kReferences +
                "</content><links><link name=\"" + kReferences + "\" level=\"&#50;\"/></links></page></data>",
            "<data><page><title>&#32;x&#10;</title><type>&#x9;</type></page></data>",
            "<data><!-- c --><?pi x?><page id=\"a\"><!-- c --><links><!--x--><?y?><link id=\"l\"/>text<![CDATA[<q>]]>"
            "</links></page><![CDATA[ outside fields ]]></data>",
            "<a:b.c-d_e x:y=\"1\"><page id=\"p\"/></a:b.c-d_e >",
            "<data>\n<page id=\"bad\xFF\xD8\"><title>\xD8 \xE2\x82 x \xF0\x9F\x98\x80 \x80</title></page></data>",
            "\t\r\n<data/>\n\t",
            "<data><page><title>only</title></page></data >",
        };
        // A few pages of the shape of a real book.
        std::string book = "<data>\n";
        // Pages page0 to page5 alternate: even ones are textPage pages with content, and odd ones
        // are menu pages with one link each.
        for (int p = 0; p < 6; ++p) {
            book += "  <page id=\"page" + std::to_string(p) + "\">\n    <type>" + (p % 2 ? "menu" : "textPage") +
                    "</type>\n    <title>سلام کتاب " + std::to_string(p) + "</title>\n";
            if (p % 2)
                book +=
                    "    <links>\n      <link name=\"درس\" id=\"page1\" icon=\"i.png\" level=\"1\"/>\n    </links>\n";
            else
                book += "    <content>\n      [[p]][[b]]خانه[[/b]]&amp; دانش آموز\u200cها[[/p]]\n    </content>\n";
            book += "  </page>\n";
        }
        d.push_back(book + "</data>\n");
        return d;
    }();
    return docs;
}

// Every document here must be read directly and match the tree. Files under the fixture and corpus
// folders are then compared wherever the direct reader takes them. At least 8 must be read, so
// this part compares something.
TEST(PageReader, ReadsWhatItKnowsAsTheTreeDoes) {
    for (const std::string& doc : readable()) EXPECT_TRUE(directChecked(doc)) << "declined:\n" << doc;
    // The book fixtures and the readable part of the fuzz corpus.
    const std::filesystem::path root(VOREL_SOURCE_DIR);
    int read = 0;
    for (const auto& dir : {root / "tests/fixtures/content", root / "fuzz/corpus/contents"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A leading byte-order mark is removed before the readers see the file.
            if (doc.rfind("\xEF\xBB\xBF", 0) == 0) doc.erase(0, 3);
            read += directChecked(doc) != nullptr;
        }
    EXPECT_GE(read, 8);
}

// N includes the literal's final '\0', so N - 1 drops only that one and keeps any NUL inside,
// where building from a char pointer would stop at the first.
template <size_t N>
std::string withNul(const char (&text)[N]) {
    return std::string(text, N - 1);
}

TEST(PageReader, ReadsDecodedTextAsItsUtf8Form) {
    // Surrogates without their other half are U+FFFD in the UTF-8 form; pairs stay.
    const rt::String lone(1, char16_t(0xD800)), low(1, char16_t(0xDC00));
    const rt::String text = u"<data><page id=\"" + lone + u"a" + low + u"\"><title> \U0001F600" + lone + u"&amp;" +
                            low + u"x" + lone + u"</title><content>" + rt::String(20, u'\u0633') + lone + low + lone +
                            u"</content></page></data>";
    auto direct = contents::readDirectly(text);
    ASSERT_TRUE(direct);
    auto tree = throughTree(rt::toUtf8(text));
    ASSERT_TRUE(tree);
    EXPECT_EQ(describe(*direct), describe(*tree));
    EXPECT_EQ(direct->front()->title, u"\U0001F600\uFFFD&\uFFFDx\uFFFD");
    EXPECT_EQ(direct->front()->content, rt::String(20, u'\u0633') + u"\U00010000\uFFFD");
}

// The direct reader must decline each of these, both as bytes and as decoded text. They include
// empty or blank input, text around the root, two roots, a DOCTYPE, comments, CDATA, child
// elements or repeats inside a text field, &#0;, NUL bytes, non-ASCII names, unclosed or
// mismatched tags, and faulty attributes or tag names.
TEST(PageReader, LeavesTheRestToTheTree) {
    const std::vector<std::string> declined = {
        "",
        "   ",
        "text",
        "<data/>tail",
        "<a/><b/>",
        "<!DOCTYPE data><data/>",
        "<data><page><title>a<!-- c -->b</title></page></data>",
        "<data><page><title><![CDATA[x]]></title></page></data>",
        "<data><page><title>a <b>bold</b></title></page></data>",
        "<data><page><title>A</title><title>B</title></page></data>",
        "<data><page><title>a&#0;b</title></page></data>",
        withNul("<data><page id=\"a\0b\"/></data>"),
        withNul("<data>\0</data>"),
        "<داده/>",
        "<data><page عنوان=\"x\"/></data>",
        "<data><page>",
        "<data></atad>",
        "<data><page id=\"a\"id=\"b\"/></data>",
        "<data><page id=a/></data>",
        "<data><1/></data>",
        "<data/><",
    };
    for (const std::string& doc : declined) {
        EXPECT_FALSE(contents::readDirectly(doc)) << doc;
        EXPECT_FALSE(contents::readDirectly(rt::fromUtf8(doc))) << doc;
    }
}

// Small changes at every place of a few documents: whatever the direct reader reads, the
// tree reads the same; and it still reads most of them, so this compares something.
TEST(PageReader, AgreesWithTheTreeOnChangedDocuments) {
    // Picks the readable document that contains part. If none contains it, the failure is recorded
    // and an empty document is used.
    auto readableWith = [](const char* part) {
        for (const std::string& doc : readable())
            if (doc.find(part) != std::string::npos) return doc;
        ADD_FAILURE() << part;
        return std::string();
    };
    const std::vector<std::string> bases = {
        readableWith("<music>m.mp3</music>"),
        readableWith("&#12a;"),
        readableWith("<?pi x?>"),
        "<?xml version='1.0'?><d><page id='i'><title>t &amp; &#x633;</title><links><link name='n' id='x' "
        "level='2'/></links></page></d>",
    };
    // Markup characters, comment and CDATA delimiters, a NUL, single UTF-8 lead and continuation
    // bytes, and a closing tag.
    const std::string inserts[] = {"<",    ">",    "/",    "&",   "\"",        "'",   " ",       "=",
                                   "!",    "?",    "-",    "]",   "#",         ";",   "x",       std::string(1, '\0'),
                                   "\xD8", "\xB3", "<!--", "-->", "<![CDATA[", "]]>", "</title>"};
    int tried = 0, read = 0;
    // At each position every insert is added before the byte, and also put in place of it.
    // Deleting that byte gives one more variant.
    for (const std::string& base : bases)
        for (size_t at = 0; at <= base.size(); ++at) {
            std::vector<std::string> changed;
            for (const std::string& ins : inserts) {
                changed.push_back(base.substr(0, at) + ins + base.substr(at));
                if (at < base.size()) changed.push_back(base.substr(0, at) + ins + base.substr(at + 1));
            }
            if (at < base.size()) changed.push_back(base.substr(0, at) + base.substr(at + 1));
            for (const std::string& doc : changed) {
                ++tried;
                read += directChecked(doc) != nullptr;
                // Stops at the first failure, so one fault does not repeat across thousands of
                // variants.
                if (testing::Test::HasFailure()) return;
            }
        }
    // More than a tenth of the variants must still be read directly; for example, 1000 tried needs
    // more than 100 read.
    EXPECT_GT(read, tried / 10) << read << " of " << tried;
}

}  // namespace
