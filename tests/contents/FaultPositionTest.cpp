// The art file and the content file place a fault the same way: lines ended by LF, CR LF or
// a lone CR, columns in characters. Both readers get the same faulty documents (a tag that
// cannot start with a digit, so the fault is the "1"); the figures are counted by hand.
#include <gtest/gtest.h>

#include <string>

#include "contents/Contents.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"

namespace {

struct FaultCase {
    const char* name;
    const char* text;
    const char* where;
};

const FaultCase kFaults[] = {
    {"first line", "<art><1/></art>", "line 1, column 7"},
    {"after CR LF", "<art>\r\n<1/></art>", "line 2, column 2"},
    {"after lone CRs", "<art>\r\r<1/></art>", "line 3, column 2"},
    {"after LF, CR LF and CR", "<art>\n\r\n\r  <1/></art>", "line 4, column 4"},
    // <art t="سلام"> is 14 characters in 19 bytes.
    {"after Persian in an attribute", "<art t=\"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\"><1/></art>", "line 1, column 16"},
    // Line 2: two blanks, <t>, nine characters of Persian with their space, </t>.
    {"after Persian text and CR LF",
     "<art>\r\n  <t>\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xAF\xD9\x86\xDB\x8C\xD8\xA7</t><1/></art>",
     "line 2, column 20"},
    {"after a character beyond the BMP", "<art>\xF0\x9F\x98\x80<1/></art>", "line 1, column 8"},
    {"after malformed bytes", "<art>\x80\xFF<1/></art>", "line 1, column 9"},
    {"after a byte-order mark", "\xEF\xBB\xBF<art><1/></art>", "line 1, column 7"},
};

TEST(FaultPosition, ArtReaderPlacesFaultsAsAnEditorShowsThem) {
    for (const FaultCase& c : kFaults) {
        std::string error;
        EXPECT_FALSE(rt::ArtFile::parse(c.text, &error)) << c.name;
        EXPECT_NE(error.find(std::string(" at ") + c.where), std::string::npos) << c.name << ": " << error;
    }
}

TEST(FaultPosition, ContentReaderPlacesFaultsAsAnEditorShowsThem) {
    for (const FaultCase& c : kFaults) {
        rt::TraceCapture cap;
        EXPECT_THROW(contents::Contents::parsePages(std::string_view(c.text), "f.xml"), rt::TypeError) << c.name;
        ASSERT_EQ(cap.warnings().size(), 1u) << c.name;
        EXPECT_NE(cap.warnings()[0].find(std::string(" at ") + c.where + ":"), std::string::npos)
            << c.name << ": " << cap.warnings()[0];
    }
}

}  // namespace
