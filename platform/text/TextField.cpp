/*
 * Implements the text field around three pieces of state: model_ holds the characters and formats,
 * default_ the default format, and layout_ a lazily rebuilt layout. Each mutator ends in
 * changed(), which marks the layout dirty, refits the box when auto size is on, and reports a
 * content change. Each query calls ensureLayout first, so the layout runs at most once between
 * changes. HTML and rich forms are read and written through HtmlText and RichTextForm directly
 * against model_.
 */
#include "platform/text/TextField.h"

#include <cmath>

#include "platform/core/Errors.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/Create.h"
#include "platform/text/HtmlText.h"
#include "platform/text/RichTextForm.h"

namespace rt {

TextField::TextField() = default;

// The default format is set before the text so that setText gives the characters that format;
// negative art sizes become 0.
std::shared_ptr<DisplayObject> TextField::fromArt(const TextDef& def) {
    auto tf = make<TextField>();
    TextFormat f;
    if (!def.font.empty()) f.font = def.font;
    f.size = def.size;
    f.color = def.color;
    f.bold = def.bold;
    f.align = def.align;
    tf->setDefaultTextFormat(f);
    tf->setMultiline(def.multiline);
    tf->setWordWrap(def.wordWrap);
    tf->boxWidth_ = std::max(0.0, def.width);
    tf->boxHeight_ = std::max(0.0, def.height);
    tf->setText(def.text);
    return tf;
}

void TextField::useForArt() {
    ArtBuilder::setTextFactory(&TextField::fromArt);
}

// dirty_ is set before fitBox because fitBox lays the text out through ensureLayout.
void TextField::changed() {
    dirty_ = true;
    if (autoSize_ != TextFieldAutoSize::NONE) fitBox();
    contentChanged();
}

void TextField::ensureLayout() const {
    if (!dirty_) return;
    layout_.run(model_, wordWrap_, boxWidth_, default_);
    dirty_ = false;
}

const TextLayout& TextField::layout() const {
    ensureLayout();
    return layout_;
}

// Height always becomes text height plus 4. Without word wrap, width does too, and x moves by the
// change times scaleX. With box 100 and text width 36, w is 40 and shift is 60: CENTER moves x by
// 30·scaleX, RIGHT by 60·scaleX, keeping the centre or right edge.
void TextField::fitBox() {
    ensureLayout();
    const double gutters = 2 * TextLayout::kGutter;
    boxHeight_ = layout_.textHeight() + gutters;
    if (!wordWrap_) {
        double w = layout_.textWidth() + gutters;
        double shift = boxWidth_ - w;
        if (autoSize_ == TextFieldAutoSize::CENTER)
            setX(x() + shift / 2 * scaleX());
        else if (autoSize_ == TextFieldAutoSize::RIGHT)
            setX(x() + shift * scaleX());
        if (w != boxWidth_) {
            boxWidth_ = w;
            // Line x positions depend on the box width, so the layout must run again.
            dirty_ = true;  // alignment inside the box moves with it
        }
    }
}

void TextField::setText(const String& s) {
    model_.assign(s, default_);
    changed();
}

String TextField::htmlText() const {
    return HtmlText::write(model_, default_);
}

void TextField::setHtmlText(const String& html) {
    HtmlText::read(html, default_, model_);
    changed();
}

void TextField::appendText(const String& s) {
    model_.append(s, default_);
    model_.evenParagraphs();
    changed();
}

int TextField::numLines() const {
    ensureLayout();
    return static_cast<int>(layout_.lines().size());
}

// The substring runs to the line's end, so its line break is included.
String TextField::getLineText(int i) const {
    ensureLayout();
    if (i < 0 || i >= static_cast<int>(layout_.lines().size()))
        throw RangeError("The supplied index is out of bounds.");
    const TextLine& line = layout_.lines()[i];
    return model_.text().substr(line.start, line.end - line.start);
}

int TextField::getLineOffset(int i) const {
    ensureLayout();
    if (i < 0 || i >= static_cast<int>(layout_.lines().size()))
        throw RangeError("The supplied index is out of bounds.");
    return static_cast<int>(layout_.lines()[i].start);
}

double TextField::textWidth() const {
    ensureLayout();
    return layout_.textWidth();
}

double TextField::textHeight() const {
    ensureLayout();
    return layout_.textHeight();
}

// Negative indexes become 0; write clamps both ends to the text length.
String TextField::getXMLText(int beginIndex, int endIndex) const {
    size_t b = static_cast<size_t>(std::max(0, beginIndex));
    size_t e = static_cast<size_t>(std::max(0, endIndex));
    return RichTextForm::write(model_, b, e);
}

// Nothing is replaced until read has succeeded, so a malformed form leaves model_ unchanged.
void TextField::insertXMLText(int beginIndex, int endIndex, const String& richText, bool /*paste*/) {
    size_t n = model_.length();
    size_t b = std::min(n, static_cast<size_t>(std::max(0, beginIndex)));
    size_t e = std::clamp(static_cast<size_t>(std::max(0, endIndex)), b, n);
    // The inherited format is read before the replace, from the character before the range, else
    // the first one after it, else the default.
    const CharFormat& at = b > 0 ? model_.formatAt(b - 1) : (e < n ? model_.formatAt(e) : default_);
    TextModel piece = RichTextForm::read(richText, at);
    model_.replace(b, e, piece);
    changed();
}

// Both ends negative select the whole text. A negative end alone gives one character: (3, -1) is
// [3, 4), or [3, 3) on a 3-character text. An end before begin is raised to begin.
void TextField::range(int beginIndex, int endIndex, size_t& b, size_t& e) const {
    size_t n = model_.length();
    if (beginIndex < 0 && endIndex < 0) {
        b = 0;
        e = n;
        return;
    }
    b = std::min(n, static_cast<size_t>(std::max(0, beginIndex)));
    e = endIndex < 0 ? std::min(n, b + 1) : std::clamp(static_cast<size_t>(endIndex), b, n);
}

TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
    size_t b, e;
    range(beginIndex, endIndex, b, e);
    return model_.commonFormat(b, e, default_);
}

void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
    size_t b, e;
    range(beginIndex, endIndex, b, e);
    model_.applyFormat(b, e, format);
    changed();
}

void TextField::setDefaultTextFormat(const TextFormat& format) {
    default_.apply(format);
    // Only an empty model is re-laid out, since default_ reaches the layout as the measure of a
    // field without runs.
    if (model_.empty()) changed();
}

void TextField::setWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    changed();
}

void TextField::setAutoSize(const String& mode) {
    if (mode == TextFieldAutoSize::LEFT || mode == TextFieldAutoSize::CENTER || mode == TextFieldAutoSize::RIGHT)
        autoSize_ = mode;
    else
        autoSize_ = TextFieldAutoSize::NONE;
    changed();
}

void TextField::setBackground(bool v) {
    background_ = v;
    contentChanged();
}
void TextField::setBackgroundColor(uint32_t rgb) {
    // Bits above 0xFFFFFF are dropped.
    backgroundColor_ = rgb & 0xFFFFFF;
    contentChanged();
}
void TextField::setBorder(bool v) {
    border_ = v;
    contentChanged();
}
void TextField::setBorderColor(uint32_t rgb) {
    borderColor_ = rgb & 0xFFFFFF;
    contentChanged();
}

namespace {
// The box size that shows as v at the given scale (the scale stays as it is).
double boxFor(double v, double scale) {
    // Returns -1 for a non-finite value so the setters ignore it. A zero or non-finite scale
    // leaves the value unscaled: v 200 at scale -2 gives a box of 100.
    if (!std::isfinite(v)) return -1;
    double s = std::fabs(scale);
    double box = (s > 0 && std::isfinite(s)) ? v / s : v;
    return std::max(0.0, box);
}
}  // namespace

void TextField::setWidth(double v) {
    double box = boxFor(v, scaleX());
    if (box < 0) return;
    boxWidth_ = box;
    changed();
}

void TextField::setHeight(double v) {
    double box = boxFor(v, scaleY());
    if (box < 0) return;
    boxHeight_ = box;
    changed();
}

}  // namespace rt
