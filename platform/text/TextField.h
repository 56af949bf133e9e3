#pragma once
// The classic text field: characters with per-character formats, laid out left to right in
// string order (one code point one glyph, no shaping or reordering: text arrives shaped),
// wrapped from the first character on. Every query reflects the last change at once; the
// layout itself runs only when a query needs it, so a caller that sets the text again and
// again and reads numLines after each change pays one layout per read and no allocation once
// the field has grown.
//
// The box: a new field is 100 by 100 with a 12-point default format. Setting width or height
// resizes the box (so that the shown size becomes the value) and leaves scaleX and scaleY
// alone. Text sits 2 pixels inside the box on every side and is clipped to the box.
#include <cstdint>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Symbol.h"
#include "platform/text/CharFormat.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextModel.h"

namespace rt {

class TextField : public InteractiveObject {
public:
    TextField();

    // A field as the art describes it; useForArt() makes the art builder create these.
    static std::shared_ptr<DisplayObject> fromArt(const TextDef& def);
    static void useForArt();

    // Content.
    const String& text() const { return model_.text(); }
    void setText(const String& s);
    String htmlText() const;
    void setHtmlText(const String& html);
    void appendText(const String& s);
    int length() const { return static_cast<int>(model_.length()); }

    // Lines.
    int numLines() const;
    // The characters of line i, its line break included; RangeError outside 0..numLines-1.
    String getLineText(int i) const;
    int getLineOffset(int i) const;
    double textWidth() const;
    double textHeight() const;

    // Rich forms.
    String getXMLText(int beginIndex = 0, int endIndex = 2147483647) const;
    // Replaces [beginIndex, endIndex) by the runs of a rich form; a textformat without an
    // attribute takes it from the character before beginIndex (or the first one after the
    // range, or the default format). A form that is not well-formed raises rt::Error and
    // leaves the field as it was. `paste` is accepted and has no effect.
    void insertXMLText(int beginIndex, int endIndex, const String& richText, bool paste = false);

    // Formats. Indexes of -1 mean the whole text; a begin alone means that one character.
    TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;
    void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
    TextFormat defaultTextFormat() const { return default_.toTextFormat(); }
    void setDefaultTextFormat(const TextFormat& format);

    // Settings.
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }
    const String& autoSize() const { return autoSize_; }
    // NONE, LEFT, CENTER or RIGHT (anything else is NONE). The box follows the text: its height
    // always, its width when wordWrap is off, keeping the left edge, the centre or the right edge.
    void setAutoSize(const String& mode);
    bool mouseWheelEnabled() const { return mouseWheelEnabled_; }
    void setMouseWheelEnabled(bool v) { mouseWheelEnabled_ = v; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool v) { selectable_ = v; }
    bool background() const { return background_; }
    void setBackground(bool v);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t rgb);
    bool border() const { return border_; }
    void setBorder(bool v);
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t rgb);

    // Box.
    void setWidth(double v) override;
    void setHeight(double v) override;
    double boxWidth() const { return boxWidth_; }
    double boxHeight() const { return boxHeight_; }
    Rectangle contentBounds() const override { return Rectangle(0, 0, boxWidth_, boxHeight_); }
    bool hitContent(double lx, double ly) const override { return contentBounds().contains(lx, ly); }

    // For drawing: the characters with their formats, and the current layout.
    const TextModel& model() const { return model_; }
    const TextLayout& layout() const;
    // The advance the layout gives the character that begins at each index (TextLayout::measure).
    void measure(std::vector<double>& out) const { layout_.measure(model_, out); }
    const CharFormat& defaultCharFormat() const { return default_; }

private:
    void changed();
    void ensureLayout() const;
    void fitBox();
    // Clamps a [begin, end) pair given as the public API takes it.
    void range(int beginIndex, int endIndex, size_t& b, size_t& e) const;

    TextModel model_;
    CharFormat default_;
    mutable TextLayout layout_;
    mutable bool dirty_ = true;
    double boxWidth_ = 100, boxHeight_ = 100;
    bool wordWrap_ = false, multiline_ = false, mouseWheelEnabled_ = true, selectable_ = true;
    bool background_ = false, border_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF, borderColor_ = 0x000000;
    String autoSize_ = TextFieldAutoSize::NONE;
};

}  // namespace rt
