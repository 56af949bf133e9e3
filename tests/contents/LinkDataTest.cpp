#include <gtest/gtest.h>

#include <ostream>
#include <pugixml.hpp>
#include <string>

#include "contents/LinkData.h"

namespace {

struct LevelCase {
    const char* attribute;  // the whole attribute, or "" for none
    int32_t level;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << (*c.attribute ? c.attribute : "no level");
}

class LinkLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(LinkLevel, IsParsedFromTheAttribute) {
    const LevelCase& c = GetParam();
    std::string xml = std::string("<link id=\"a\" ") + c.attribute + "/>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    contents::LinkData link(doc.first_child());
    EXPECT_EQ(link.level, c.level) << xml;
}

INSTANTIATE_TEST_SUITE_P(LinkData, LinkLevel,
                         testing::Values(LevelCase{"", -1},            // missing
                                         LevelCase{"level=\"\"", -1},  // empty
                                         LevelCase{"level=\"3\"", 3}, LevelCase{"level=\"-1\"", -1},
                                         LevelCase{"level=\"4294967295\"", -1},  // same bits as -1
                                         LevelCase{"level=\"abc\"", 0},          // not a number
                                         LevelCase{"level=\"2.9\"", 2},          // cut toward zero
                                         LevelCase{"level=\"-2.9\"", -2},
                                         LevelCase{"level=\" 4 \"", 4},         // blanks around
                                         LevelCase{"level=\"   \"", 0},         // only blanks
                                         LevelCase{"level=\"0x10\"", 16},       // hexadecimal
                                         LevelCase{"level=\"1e1\"", 10},        // exponent
                                         LevelCase{"level=\"4294967296\"", 0},  // modulo 2^32
                                         LevelCase{"level=\"4294967298\"", 2}, LevelCase{"level=\"-3\"", -3},
                                         LevelCase{"level=\"Infinity\"", 0}, LevelCase{"level=\"3abc\"", 0}));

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
