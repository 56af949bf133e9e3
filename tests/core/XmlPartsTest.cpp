// The count of what a file of XML makes the reader build, taken on its bytes before the tree.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "platform/core/XmlParts.h"

namespace {

// Elements, attributes and texts of the tree the reader builds, counted on the tree.
size_t treeParts(const std::string& text) {
    pugi::xml_document doc;
    const auto result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    EXPECT_TRUE(result) << text << ": " << result.description();
    struct Count : pugi::xml_tree_walker {
        size_t parts = 0;
        bool for_each(pugi::xml_node& node) override {
            ++parts;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) ++parts;
            return true;
        }
    } count;
    doc.traverse(count);
    return count.parts;
}

// The number of parts the count finds: the smallest `most` it does not refuse.
size_t countedParts(const std::string& text) {
    size_t most = 0;
    while (rt::xmlPartPastLimit(text, most) != std::string::npos) ++most;
    return most;
}

TEST(XmlParts, CountsWhatTheTreeHolds) {
    const char* documents[] = {
        "<a/>",
        "<a>text</a>",
        "<a>\n  <b/>\n  <c/>\n</a>",  // blank text between elements is kept by no reader
        "<a x='1' y=\"2\"><b z='3'/></a>",
        "<a>one<b/>two<c/>three</a>",
        "<a v='x=y>z' w=\"&lt;b c='d'&gt;\"/>",  // '=' and '>' inside values
        "<?xml version='1.0'?><!-- <b/> = --><a><?pi <c/> ?></a>",
        "<!DOCTYPE a [<!ELEMENT a ANY> <!-- > -->]><a/>",
        "<a><![CDATA[<b x='1'/>]]></a>",
        "<a>x &amp; y &#10; z</a>",
        "<a/>\n<b>text</b>tail",  // fragments, as the content file is read
    };
    for (const char* d : documents) EXPECT_EQ(countedParts(d), treeParts(d)) << d;
}

TEST(XmlParts, ThePartPastTheLimitIsPlacedAtItsStart) {
    struct Case {
        const char* text;
        size_t most;
        size_t at;  // npos: within the limit
    };
    const Case cases[] = {
        {"<a><b/><c/></a>", 3, std::string::npos},
        {"<a><b/><c/></a>", 2, 7},       // the third element's '<'
        {"<a x='1' y='2'/>", 2, 10},     // the second attribute's '='
        {"<a>  \n  text</a>", 1, 8},     // the text's first character that is not blank
        {"<a><![CDATA[x]]></a>", 1, 3},  // the section's '<'
        {"<a><!-- <b/><c/> --></a>", 1, std::string::npos},
        {"", 0, std::string::npos},
        {"<a", 0, 0},  // cut short: still counted
        {"<a x='1>never closed", 2, std::string::npos},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::xmlPartPastLimit(c.text, c.most), c.at) << c.text << " / " << c.most;
}

TEST(XmlParts, TheLimitIsAMillionParts) {
    EXPECT_EQ(rt::kMostXmlParts, 1000000u);
    std::string file = "<a>";
    for (int i = 0; i < 1000000 - 1; ++i) file += "<x/>";
    file += "</a>";
    EXPECT_EQ(rt::xmlPartPastLimit(file), std::string::npos);
    file.insert(3, "<y/>");
    EXPECT_EQ(rt::xmlPartPastLimit(file), file.size() - 4 - 4);  // the last <x/>
}

}  // namespace
