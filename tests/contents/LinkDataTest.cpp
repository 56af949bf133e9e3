/*
 * Checks how LinkData reads one pugixml <link> element. Name, id and icon are taken exactly as the
 * attribute gives them. Level is turned from attribute text into a 32-bit integer by rules the
 * cases pin down. A LinkData built from XML has all three strings set, even when their attributes
 * are missing, and level -1 for a missing or empty attribute. A default-built one keeps unset
 * optionals and level 0.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <pugixml.hpp>
#include <string>

#include "contents/LinkData.h"

namespace {

// attribute is pasted into the tag as written, and level is the value expected from it.
struct LinkLevelCase {
    const char* attribute;  // the whole attribute, or "" for none
    int32_t level;
};

// An empty attribute prints as "no level", so the case without an attribute still gets a readable
// label.
void PrintTo(const LinkLevelCase& c, std::ostream* os) {
    *os << (*c.attribute ? c.attribute : "no level");
}

class LinkLevel : public testing::TestWithParam<LinkLevelCase> {};

TEST_P(LinkLevel, IsParsedFromTheAttribute) {
    const LinkLevelCase& c = GetParam();
    // For "level=\"3\"" this gives <link id="a" level="3"/>; the element is the document's first
    // child.
    std::string xml = std::string("<link id=\"a\" ") + c.attribute + "/>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    contents::LinkData link(doc.first_child());
    EXPECT_EQ(link.level, c.level) << xml;
}

// Fractions are cut toward zero, hexadecimal and exponents are accepted, and surrounding blanks
// are ignored. Non-numbers, "3abc", "Infinity" and blanks alone give 0. Values past 32 bits wrap
// modulo 2^32: 4294967295 gives -1, 4294967296 gives 0 and 4294967298 gives 2.
INSTANTIATE_TEST_SUITE_P(LinkData, LinkLevel,
                         testing::Values(LinkLevelCase{"", -1},            // missing
                                         LinkLevelCase{"level=\"\"", -1},  // empty
                                         LinkLevelCase{"level=\"3\"", 3}, LinkLevelCase{"level=\"-1\"", -1},
                                         LinkLevelCase{"level=\"4294967295\"", -1},  // same bits as -1
                                         LinkLevelCase{"level=\"abc\"", 0},          // not a number
                                         LinkLevelCase{"level=\"2.9\"", 2},          // cut toward zero
                                         LinkLevelCase{"level=\"-2.9\"", -2},
                                         LinkLevelCase{"level=\" 4 \"", 4},         // blanks around
                                         LinkLevelCase{"level=\"   \"", 0},         // only blanks
                                         LinkLevelCase{"level=\"0x10\"", 16},       // hexadecimal
                                         LinkLevelCase{"level=\"1e1\"", 10},        // exponent
                                         LinkLevelCase{"level=\"4294967296\"", 0},  // modulo 2^32
                                         LinkLevelCase{"level=\"4294967298\"", 2}, LinkLevelCase{"level=\"-3\"", -3},
                                         LinkLevelCase{"level=\"Infinity\"", 0}, LinkLevelCase{"level=\"3abc\"", 0}));

// Each string optional is set to "" rather than left unset, while level still reads -1.
TEST(LinkData, MissingAttributesGiveEmptyTextNotUnset) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<link/>"));
    contents::LinkData link(doc.first_child());
    ASSERT_TRUE(link.name && link.id && link.iconURL);
    EXPECT_EQ(*link.name, u"");
    EXPECT_EQ(*link.id, u"");
    EXPECT_EQ(*link.iconURL, u"");
    EXPECT_EQ(link.level, -1);
}

TEST(LinkData, WithoutXmlKeepsItsDefaults) {
    contents::LinkData link;
    EXPECT_EQ(link.level, 0);
    EXPECT_FALSE(link.name.has_value());
    EXPECT_FALSE(link.id.has_value());
    EXPECT_FALSE(link.iconURL.has_value());
}

// Blanks inside name are kept, and &amp; is decoded to & by the XML reader.
TEST(LinkData, AttributesAreTakenAsTheyStand) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<link name=\"  درس &amp; یک  \" id=\"Text1\" icon=\"Media/i 1.png\" level=\"2\"/>"));
    contents::LinkData link(doc.first_child());
    EXPECT_EQ(link.name.value_or(u"?"), u"  درس & یک  ");
    EXPECT_EQ(link.id.value_or(u"?"), u"Text1");
    EXPECT_EQ(link.iconURL.value_or(u"?"), u"Media/i 1.png");
    EXPECT_EQ(link.level, 2);
}

}  // namespace
