#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "platform/display/Create.h"
#include "platform/display/Sprite.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/TextField.h"

using namespace rt;

namespace {

// One-element forms without attributes, each holding a single space or a single line feed.
const String kFieldXmlSpace = u"<flashrichtext version=\"1\"><textformat>( )</textformat></flashrichtext>";
const String kFieldEnterXml = u"<flashrichtext version=\"1\"><textformat>(\n)</textformat></flashrichtext>";
// سلام دنیا, shaped: presentation forms in visual order.
const String kShaped = u"\uFE8E\uFEF4\uFEE7\uFEA9 \uFEE1\uFEFC\uFEB3";

// Fixed advances: at 12 pixels every character is 6 wide and every line 12 high.
class TextFieldTest : public ::testing::Test {
protected:
    // 0.5 makes each advance half the font size: 6 pixels at size 12.
    void SetUp() override { FixedAdvanceFontProvider::install(0.5); }
    // With the default width of 64, 60 pixels lie between the gutters: ten 6-pixel characters.
    std::shared_ptr<TextField> field(double width = 64, bool wrap = true) {
        auto tf = make<TextField>();
        tf->setWordWrap(wrap);
        tf->setMultiline(true);
        tf->setWidth(width);
        return tf;
    }
};

::testing::AssertionResult linesAgreeWithText(const TextField& tf) {
    String joined;
    for (int i = 0; i < tf.numLines(); ++i) {
        // Each line must start where the lines before it end, so any gap or overlap shows up here.
        if (tf.getLineOffset(i) != static_cast<int>(joined.size()))
            return ::testing::AssertionFailure()
                   << "line " << i << " starts at " << tf.getLineOffset(i) << ", not " << joined.size();
        joined += tf.getLineText(i);
    }
    // The lines joined must give back the whole text, with breaks and hanging spaces kept.
    if (joined != tf.text()) return ::testing::AssertionFailure() << "lines give \"" << toUtf8(joined) << "\"";
    return ::testing::AssertionSuccess();
}

}  // namespace

// Even an empty field reports one line, and with no text its textWidth is 0.
TEST_F(TextFieldTest, NewFieldDefaults) {
    auto tf = make<TextField>();
    EXPECT_EQ(tf->width(), 100);
    EXPECT_EQ(tf->height(), 100);
    EXPECT_EQ(tf->text(), u"");
    EXPECT_EQ(tf->numLines(), 1);
    EXPECT_EQ(tf->defaultTextFormat().size, 12.0);
    EXPECT_EQ(tf->getTextFormat().size, 12.0);
    EXPECT_EQ(tf->defaultTextFormat().font, u"Noto Naskh Arabic");
    EXPECT_FALSE(tf->wordWrap());
    EXPECT_FALSE(tf->multiline());
    EXPECT_EQ(tf->autoSize(), TextFieldAutoSize::NONE);
    EXPECT_TRUE(tf->mouseWheelEnabled());
    EXPECT_EQ(tf->textWidth(), 0);
}

TEST_F(TextFieldTest, WrappingAndLineQueriesAgreeWithText) {
    // Worked example for the last case: "   leading" fills ten places and its following space
    // hangs, so the lines are "   leading ", "spaces and " and "trailing   ". The fifth case ends
    // in a line feed, so its fourth line is empty.
    struct Case {
        String text;
        int lines;
    } cases[] = {
        {u"", 1},
        {u"short", 1},
        {u"aaaa bbbb cccc dddd eeee", 3},
        {u"abcdefghijklmnopqrstuvwxyz", 3},
        {u"one\ntwo\r\nthree\n", 4},
        {kShaped + u" " + kShaped + u" " + kShaped, 3},
        {u"   leading spaces and trailing   ", 3},
    };
    for (const auto& c : cases) {
        auto tf = field();
        tf->setText(c.text);
        EXPECT_EQ(tf->numLines(), c.lines) << toUtf8(c.text);
        EXPECT_TRUE(linesAgreeWithText(*tf)) << toUtf8(c.text);
        // The last line ends where the text ends.
        int last = tf->numLines() - 1;
        // The offset plus the length of the last line must equal the text length, so a trailing
        // empty line still counts.
        EXPECT_EQ(tf->getLineOffset(last) + tf->getLineText(last).size(), tf->text().size());
    }
    auto tf = field();
    EXPECT_THROW(tf->getLineText(1), RangeError);
    EXPECT_THROW(tf->getLineOffset(-1), RangeError);
}

TEST_F(TextFieldTest, AddingInFrontEventuallyChangesTheLineCount) {
    // What a line breaker relies on: hyphens put in front of a paragraph push its end onto
    // one more line sooner or later, whatever the paragraph.
    for (const String& para :
         {String(u"aaaa bbbb cccc"), kShaped + u" " + kShaped, String(u"x"), String(u"abcdefghijklmnopqrstuvwxyz")}) {
        auto tf = field();
        tf->setText(para);
        int before = tf->numLines();
        String prefix;
        int steps = 0;
        // No break is allowed after a hyphen, so the prefix stays glued to the first word. For
        // "x", ten hyphens make "----------x", 11 characters, and the second line appears at step
        // 10; the cap of 1000 only stops the loop if the count never changes.
        do {
            prefix += u"-";
            tf->setText(prefix + para);
            ++steps;
        } while (tf->numLines() == before && steps < 1000);
        EXPECT_EQ(tf->numLines(), before + 1) << toUtf8(para);
        EXPECT_LE(steps, 10) << toUtf8(para);
        EXPECT_TRUE(linesAgreeWithText(*tf));
    }
}

// The 14 characters fit in one line at width 200 and measure 84, since the spaces inside the line
// count toward its width.
TEST_F(TextFieldTest, EveryQueryReflectsTheLastChange) {
    auto tf = field(64);
    tf->setText(u"aaaa bbbb cccc");
    EXPECT_EQ(tf->numLines(), 2);
    tf->setWidth(200);
    EXPECT_EQ(tf->numLines(), 1);
    EXPECT_EQ(tf->textWidth(), 14 * 6);
    tf->setWordWrap(false);
    tf->setWidth(20);
    EXPECT_EQ(tf->numLines(), 1);
    tf->setWordWrap(true);
    // Width 20 leaves 16 pixels, two characters: "aa", "aa ", "bb", "bb ", "cc", "cc".
    EXPECT_EQ(tf->numLines(), 6);  // two characters between the gutters
    TextFormat big;
    big.size = 24;
    tf->setWidth(400);
    // The first four characters become 12 wide at size 24: 4 * 12 + 10 * 6 = 108, and the single
    // line is 24 high.
    tf->setTextFormat(big, 0, 4);
    EXPECT_EQ(tf->textWidth(), 4 * 12 + 10 * 6);
    EXPECT_DOUBLE_EQ(tf->textHeight(), 24);
    tf->appendText(u"\nmore");
    EXPECT_EQ(tf->numLines(), 2);
    EXPECT_EQ(tf->text(), u"aaaa bbbb cccc\nmore");
}

// width() and height() report the scaled size, so the box is that divided by the scale: 300 / 2 =
// 150 and 40 / 0.5 = 80, with both scales left unchanged.
TEST_F(TextFieldTest, WidthAndHeightResizeTheBoxAndKeepTheScale) {
    auto tf = field(100);
    tf->setScaleX(2);
    tf->setScaleY(0.5);
    tf->setWidth(300);
    tf->setHeight(40);
    EXPECT_EQ(tf->scaleX(), 2);
    EXPECT_EQ(tf->scaleY(), 0.5);
    EXPECT_EQ(tf->width(), 300);
    EXPECT_EQ(tf->height(), 40);
    EXPECT_EQ(tf->boxWidth(), 150);
    EXPECT_EQ(tf->boxHeight(), 80);

    // The title fit: a text wider than the field is shown at the field's former width.
    auto title = field(100, false);
    // Without wrap the 21 characters measure 126, wider than the 95 pixels between the gutters.
    title->setText(u"a title much too wide");
    double maxWidth = title->width();
    ASSERT_GT(title->textWidth(), title->width() - 5);
    // Widening the box to textWidth + 10 fits the text with its gutters; the scale 100 / 136 then
    // brings the shown width back to 100, and the text stays on one line.
    title->setWidth(title->textWidth() + 10);
    double s = maxWidth / title->width();
    title->setScaleX(s);
    title->setScaleY(s);
    EXPECT_DOUBLE_EQ(title->width(), maxWidth);
    EXPECT_EQ(title->numLines(), 1);
}

TEST_F(TextFieldTest, HtmlTextSetBackGivesTheSameContent) {
    auto tf = field(300);
    // <BR> becomes "\n" and the entities become "<" and ">"; setting the produced HTML again must
    // give the same text, HTML and XML.
    tf->setHtmlText(u"<FONT COLOR=\"#FF0000\">" + kShaped + u"</FONT> <FONT SIZE=\"20\">&lt;x&gt;</FONT><BR>next");
    EXPECT_EQ(tf->text(), kShaped + u" <x>\nnext");
    String html = tf->htmlText();
    auto other = field(300);
    other->setHtmlText(html);
    EXPECT_EQ(other->text(), tf->text());
    EXPECT_EQ(other->htmlText(), html);
    EXPECT_EQ(other->getXMLText(), tf->getXMLText());
}

TEST_F(TextFieldTest, MixedSizesGiveANullSize) {
    auto tf = field(300);
    tf->setHtmlText(u"ab<FONT SIZE=\"20\">cd</FONT>");
    // With no range the query covers the whole text, and sizes 12 and 20 differ, so size is left
    // empty.
    EXPECT_FALSE(tf->getTextFormat().size.has_value());
    EXPECT_EQ(tf->getTextFormat(0, 2).size, 12.0);
    // A single index asks about one character: index 3 is "d", which is at size 20.
    EXPECT_EQ(tf->getTextFormat(3).size, 20.0);
    EXPECT_EQ(tf->getTextFormat().color, 0u);  // what they share stays
    // After setText the whole text is in one format again, so size is present.
    tf->setText(u"plain again");
    EXPECT_EQ(tf->getTextFormat().size, 12.0);
}

TEST_F(TextFieldTest, RichFormsSurviveReadInsertRoundTrips) {
    auto tf = field(120);
    tf->setHtmlText(u"<FONT SIZE=\"14\" COLOR=\"#112233\">" + kShaped +
                    u" </FONT><B>b&amp;c</B> <FONT FACE=\"DejaVu "
                    u"Sans\">" +
                    kShaped + u"</FONT>");
    const String text = tf->text();
    const String html = tf->htmlText();
    const String xml = tf->getXMLText();

    // Whole form back into an emptied field.
    tf->setText(u"");
    tf->insertXMLText(0, 0, xml);
    EXPECT_EQ(tf->text(), text);
    EXPECT_EQ(tf->htmlText(), html);

    // Cut anywhere into two forms and put together again, tail first as a line breaker does.
    for (int cut = 0; cut <= static_cast<int>(text.size()); ++cut) {
        String head = tf->getXMLText(0, cut);
        String tail = tf->getXMLText(cut, 2147483647);
        auto other = field(120);
        other->insertXMLText(0, 0, tail);
        other->insertXMLText(0, 0, head);
        EXPECT_EQ(other->htmlText(), html) << cut;
    }
}

TEST_F(TextFieldTest, SpaceAndLineFeedFragmentsInsertOneCharacterEach) {
    auto tf = field(300);
    tf->setHtmlText(u"<FONT SIZE=\"20\">ab cd</FONT>");
    // The space goes in at index 2, between "ab" and " cd"; the line feeds go in at 0 and then at
    // 7, the end of the text by then.
    tf->insertXMLText(2, 2, kFieldXmlSpace);
    EXPECT_EQ(tf->text(), u"ab  cd");
    tf->insertXMLText(0, 0, kFieldEnterXml);
    EXPECT_EQ(tf->text(), u"\nab  cd");
    tf->insertXMLText(7, 7, kFieldEnterXml);
    EXPECT_EQ(tf->text(), u"\nab  cd\n");
    // The inserted characters take the format where they go: the size is still one size.
    EXPECT_EQ(tf->getTextFormat().size, 20.0);
    // The lines of a rich result joined with line feeds, as the breaker writes them.
    auto out = field(300);
    out->setText(u"");
    // Index 0 holds the line feed inserted earlier, so 1..3 is "ab" and 3..7 is "  cd".
    const String lines[] = {tf->getXMLText(1, 3), tf->getXMLText(3, 7)};
    for (int i = 0; i < 2; ++i) {
        // tc2 is read before each insertion; for the second line the line feed also goes in at
        // tc2, ahead of that line, giving "ab\n  cd".
        int tc2 = out->length();
        out->insertXMLText(tc2, tc2, lines[i]);
        if (i != 0) out->insertXMLText(tc2, tc2, kFieldEnterXml);
    }
    EXPECT_EQ(out->text(), u"ab\n  cd");
    EXPECT_EQ(out->numLines(), 2);
}

TEST_F(TextFieldTest, MalformedRichTextLeavesTheFieldAsItWas) {
    auto tf = field();
    tf->setText(u"keep");
    // Replacing the whole text with a form whose textformat is never closed throws Error before
    // anything in the field changes.
    EXPECT_THROW(tf->insertXMLText(0, 4, u"<flashrichtext version=\"1\"><textformat>(x)</flashrichtext>"), Error);
    EXPECT_EQ(tf->text(), u"keep");
}

TEST_F(TextFieldTest, MalformedHtmlIsShown) {
    auto tf = field(300);
    // The stray < and & are shown as typed, and the unterminated closing tag stays as text after
    // "c".
    tf->setHtmlText(u"a < b & <FONT SIZE=\"20\">c</FONT");
    EXPECT_EQ(tf->text(), u"a < b & c</FONT");
    EXPECT_EQ(tf->numLines(), 1);
}

TEST_F(TextFieldTest, AutoSizeFitsTheBox) {
    struct Case {
        String mode;
        // Without wrap the box shrinks to the text: 4 * 6 plus 2 * 2 gutters = 28 wide, 12 + 4 =
        // 16 high. CENTER moves x by (100 - 28) / 2 = 36 and RIGHT by 100 - 28 = 72.
        double x;  // the left edge after fitting "abcd" (4 * 6 + 4 = 28 wide) into a 100-wide box at x 10
    } cases[] = {{TextFieldAutoSize::LEFT, 10}, {TextFieldAutoSize::CENTER, 10 + 36}, {TextFieldAutoSize::RIGHT, 82}};
    for (const auto& c : cases) {
        auto tf = make<TextField>();
        tf->setX(10);
        tf->setText(u"abcd");
        tf->setAutoSize(c.mode);
        EXPECT_EQ(tf->width(), 28) << toUtf8(c.mode);
        EXPECT_DOUBLE_EQ(tf->height(), 16);
        EXPECT_EQ(tf->x(), c.x) << toUtf8(c.mode);
    }
    // With word wrap the width stays and the height follows the lines.
    auto tf = field(64);
    tf->setAutoSize(TextFieldAutoSize::CENTER);
    // Two lines: 2 * 12 + 4 = 28 high; the width stays 64 and x stays put.
    tf->setText(u"aaaa bbbb cccc");
    EXPECT_EQ(tf->width(), 64);
    EXPECT_DOUBLE_EQ(tf->height(), 28);
    EXPECT_EQ(tf->x(), 0);
    tf->setAutoSize(TextFieldAutoSize::NONE);
    tf->setText(u"x");
    // With auto-size back at NONE, a shorter text keeps the height the box had last.
    EXPECT_DOUBLE_EQ(tf->height(), 28);
}

TEST_F(TextFieldTest, ArtDefinitionMakesAField) {
    TextDef def;
    def.font = u"DejaVu Sans";
    def.size = 18;
    def.color = 0x336699;
    def.align = u"center";
    def.wordWrap = true;
    def.multiline = true;
    def.width = 200;
    def.height = 50;
    def.text = u"hello";
    // fromArt returns a display object; the cast confirms it is a TextField, and the align string
    // "center" arrives as TextFormatAlign::CENTER.
    auto obj = TextField::fromArt(def);
    auto* tf = dynamic_cast<TextField*>(obj.get());
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(tf->width(), 200);
    EXPECT_EQ(tf->height(), 50);
    EXPECT_EQ(tf->text(), u"hello");
    EXPECT_TRUE(tf->wordWrap());
    TextFormat f = tf->getTextFormat();
    EXPECT_EQ(f.font, u"DejaVu Sans");
    EXPECT_EQ(f.size, 18.0);
    EXPECT_EQ(f.color, 0x336699u);
    EXPECT_EQ(f.align, TextFormatAlign::CENTER);
}

// A plain TEST, so nothing here installs fixed advances. Forty copies joined by spaces must wrap
// within the 296 pixels between the gutters, and every line but the last must end on a space.
TEST(TextFieldFonts, InstalledFontsWrapPersianWithinTheBox) {
    auto tf = make<TextField>();
    tf->setWordWrap(true);
    tf->setWidth(300);
    String para;
    for (int i = 0; i < 40; ++i) para += (i ? u" " : u"") + kShaped;
    tf->setText(para);
    EXPECT_GT(tf->numLines(), 3);
    EXPECT_TRUE(linesAgreeWithText(*tf));
    EXPECT_LE(tf->textWidth(), 296);
    EXPECT_GT(tf->textWidth(), 200);
    for (int i = 0; i + 1 < tf->numLines(); ++i) EXPECT_EQ(tf->getLineText(i).back(), u' ');
}
