// Art files beyond the format's limits (docs/art-format.md) are refused with a message; art
// right at the limits is read, built, drawn and let go without trouble (also in the sanitizer
// build, whose stack frames are larger).
#include <gtest/gtest.h>

#include <string>

#include "platform/art/ArtFile.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/render/Renderer.h"

namespace {

// Symbols S0 ... S(n-1), each placing the next `ways` times; the last draws a square.
std::string nested(int n, int ways) {
    std::string text = "<art document='S0'>";
    for (int i = 0; i < n; ++i) {
        text += "<symbol name='S" + std::to_string(i) + "'>";
        if (i + 1 < n)
            for (int w = 0; w < ways; ++w) text += "<child symbol='S" + std::to_string(i + 1) + "' x='1'/>";
        else
            text += "<rect width='10' height='10' fill='#336699'/>";
        text += "</symbol>";
    }
    return text + "</art>";
}

std::string refusal(const std::string& text) {
    std::string err;
    auto art = rt::ArtFile::parse(text, &err);
    return art ? std::string("(read)") : err;
}

int depthBelow(const rt::DisplayObject& o) {
    auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o);
    if (!c || c->numChildren() == 0) return 1;
    return 1 + depthBelow(*c->children().front());
}

}  // namespace

TEST(ArtLimits, NestingDeeperThanTheLimitIsRefused) {
    EXPECT_NE(refusal(nested(101, 1)).find("symbol \"S0\" nests symbols more than 100 deep"), std::string::npos);
    // A chain long enough to have overflowed the stack while building.
    EXPECT_NE(refusal(nested(8000, 1)).find("nests symbols more than 100 deep"), std::string::npos);
    // A symbol met again on its own path, however far down.
    std::string loop = nested(50, 1);
    loop.replace(loop.find("<rect"), 0, "<child symbol='S20'/>");
    EXPECT_NE(refusal(loop).find("symbol \"S20\" contains itself"), std::string::npos);
}

TEST(ArtLimits, TheDeepestNestingAllowedIsBuiltDrawnAndLetGo) {
    std::string err;
    auto art = rt::ArtFile::parse(nested(100, 1), &err);
    ASSERT_TRUE(art) << err;
    rt::ArtBuilder::setLibrary(art->library);
    auto clip = rt::ArtBuilder::instantiate(u"S0", nullptr, 0, u"s0", nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(depthBelow(*clip), 100);
    // 99 steps of one unit right, then the square.
    rt::render::Image image = rt::render::renderObject(*clip, 120, 20, rt::Matrix(), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(99 + 5, 5), 0xFF336699u);
    EXPECT_EQ(image.pixel(98, 5), 0xFFFFFFFFu);
    clip.reset();
    rt::ArtBuilder::reset();
}

TEST(ArtLimits, SymbolsThatBuildTooManyObjectsAreRefused) {
    // 2^k - 1 objects: 65,535 are within the limit, 131,071 are not.
    EXPECT_EQ(refusal(nested(16, 2)), "(read)");
    EXPECT_NE(refusal(nested(17, 2)).find("symbol \"S0\" builds more than 100000 objects"), std::string::npos);
    // The file from the report: 20 levels, two ways (about a million).
    EXPECT_NE(refusal(nested(20, 2)).find("builds more than 100000 objects"), std::string::npos);
}

TEST(ArtLimits, SizesAndScalesBeyondTheLimitsAreRefused) {
    auto in = [](const std::string& body) { return "<art document='A'><symbol name='A'>" + body + "</symbol></art>"; };
    const char* refused[] = {
        "<ellipse width='1e99' height='1'/>",
        "<rect x='-100001' width='10' height='10'/>",
        "<circle cx='0' cy='0' r='50001'/>",
        "<roundrect width='10' height='10' radius='1e6'/>",
        "<rect width='10' height='10' line='#000000' lineWidth='2e5'/>",
        "<polygon points='0,0 10,0 10,2e5'/>",
        "<shapes scale='1e99'><ellipse width='80' height='80'/></shapes>",
        "<shapes scaleX='-10001'><rect width='1' height='1'/></shapes>",
        "<shapes y='1e6'><rect width='1' height='1'/></shapes>",
        "<text size='1e7'>x</text>",
        "<text size='-1'>x</text>",
        "<text size='12' width='1e6'>x</text>",
        "<text size='12' scale='100000'>x</text>",
    };
    for (const char* body : refused) {
        std::string err = refusal(in(body));
        EXPECT_NE(err.find("out of range"), std::string::npos) << body << " -> " << err;
    }
    std::string keyed =
        "<art document='A'><symbol name='A' frames='3'><shapes><key frame='3' scaleY='2e4'/>"
        "<rect width='1' height='1'/></shapes></symbol></art>";
    EXPECT_NE(refusal(keyed).find("out of range"), std::string::npos);
    const char* atTheLimits[] = {
        "<rect x='-100000' y='100000' width='100000' height='-100000' line='#000000' lineWidth='100000'/>",
        "<circle r='50000'/>",
        "<shapes scaleX='10000' scaleY='-10000' x='100000'><ellipse width='80' height='80'/></shapes>",
        "<text size='1000' width='100000' height='100000'>x</text>",
        "<text size='0'>x</text>",
    };
    for (const char* body : atTheLimits) EXPECT_EQ(refusal(in(body)), "(read)") << body;
}

TEST(ArtLimits, AMillionPartsAreReadAndOneMoreIsRefusedBeforeTheTreeIsBuilt) {
    // Four parts (two elements, two attributes), then elements the reader passes over, built
    // from the documented number.
    auto file = [](size_t parts) {
        std::string text = "<art document='A'>\n<symbol name='A'/>";
        for (size_t i = 4; i < parts; ++i) text += "<x/>";
        return text + "</art>";
    };
    EXPECT_EQ(refusal(file(1000000)), "(read)");
    const std::string over = file(1000001);
    const size_t column = over.size() - 6 - 4 - over.find('\n');  // the last <x/>
    EXPECT_EQ(refusal(over),
              "more than 1000000 elements, attributes and texts, the first past them at line 2, column " +
                  std::to_string(column));
}
