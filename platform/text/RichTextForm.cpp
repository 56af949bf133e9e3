/*
 * Converts between a text model and its rich XML form. write walks the model's runs, clips each to
 * [begin, end), and emits one textformat element per run with every property as an attribute and
 * the text between "(" and ")". read hands the string to XmlScanner, a single pass that checks
 * well-formedness itself and throws rt::Error at the first fault. For each outermost textformat,
 * the scanner appends that element's text to the output model, with a format built from its
 * attributes over the inherited one.
 */
#include "platform/text/RichTextForm.h"

#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Number.h"
#include "platform/text/Markup.h"

namespace rt {

using namespace markup;

namespace {

// kRoot is only written; the scanner accepts any root element name and recognises only kRun.
const char16_t* const kRoot = u"flashrichtext";
const char16_t* const kRun = u"textformat";

// The position is an index in UTF-16 units into the scanned string.
[[noreturn]] void malformed(const char* why, size_t at) {
    throw Error(std::string("rich text is not well-formed XML: ") + why + " at character " + std::to_string(at));
}

String boolText(bool b) {
    return b ? u"true" : u"false";
}

// Surrounding XML space is trimmed and case ignored, so " TRUE " reads as true; anything else
// gives nullopt and the caller keeps the inherited value.
std::optional<bool> parseBool(const String& v) {
    String s = toLowerAscii(trimXmlSpace(v));
    if (s == u"true" || s == u"1") return true;
    if (s == u"false" || s == u"0") return false;
    return std::nullopt;
}

// Blank input is rejected before toNumber is called. With positive set, zero, negatives and NaN
// are rejected, so size="0" keeps the inherited size.
std::optional<double> parseNumber(const String& v, bool positive) {
    if (trimXmlSpace(v).empty()) return std::nullopt;
    double x = toNumber(v);
    if (!std::isfinite(x) || (positive && !(x > 0))) return std::nullopt;
    return x;
}

// Tries parseColor first, then a plain whole number in 0..0xFFFFFF: "255" gives 0x0000FF, while
// "255.5" and "-1" give nullopt.
std::optional<uint32_t> parseRgb(const String& v) {
    if (auto c = parseColor(v)) return c;
    auto x = parseNumber(v, false);
    if (x && *x >= 0 && *x <= 0xFFFFFF && std::floor(*x) == *x) return static_cast<uint32_t>(*x);
    return std::nullopt;
}

// The view and both references must outlive run(). stack_ holds the names of open elements.
// runDepth_ is the stack depth the collecting textformat has while it is open, so 1 for a
// root-level textformat and 2 inside the root.
class XmlScanner {
public:
    XmlScanner(std::u16string_view s, const CharFormat& inherit, TextModel& out)
        : s_(s), inherit_(inherit), out_(out) {}

    // Dispatches on each position: markup starting with "<", an entity starting with "&", or one
    // text character at a time. Each branch leaves i just past what it consumed.
    void run() {
        size_t n = s_.size();
        size_t i = 0;
        bool rootSeen = false;
        while (i < n) {
            char16_t c = s_[i];
            if (c == u'<') {
                // Comments and processing instructions are skipped whole; CDATA content is passed
                // to text() unescaped.
                if (s_.substr(i, 4) == u"<!--") {
                    size_t e = s_.find(u"-->", i + 4);
                    if (e == std::u16string_view::npos) malformed("unclosed comment", i);
                    i = e + 3;
                } else if (s_.substr(i, 9) == u"<![CDATA[") {
                    size_t e = s_.find(u"]]>", i + 9);
                    if (e == std::u16string_view::npos) malformed("unclosed CDATA section", i);
                    text(s_.substr(i + 9, e - i - 9), i);
                    i = e + 3;
                } else if (s_.substr(i, 2) == u"<?") {
                    size_t e = s_.find(u"?>", i + 2);
                    if (e == std::u16string_view::npos) malformed("unclosed processing instruction", i);
                    i = e + 2;
                } else if (s_.substr(i, 2) == u"</") {
                    size_t j = i + 2;
                    size_t ns = j;
                    while (j < n && isNameChar(s_[j])) ++j;
                    std::u16string_view name = s_.substr(ns, j - ns);
                    while (j < n && isSpace(s_[j])) ++j;
                    if (j >= n || s_[j] != u'>') malformed("bad closing tag", i);
                    // Elements must close in reverse order of opening and by exact name.
                    if (stack_.empty() || stack_.back() != name) malformed("closing tag does not match", i);
                    stack_.pop_back();
                    // The run ends when the element just popped was the one that began it. For
                    // example, a textformat opened inside the root has depth 2, and after the pop
                    // the stack size is 1, so 2 == 1 + 1.
                    if (runDepth_ == stack_.size() + 1) endRun();
                    i = j + 1;
                } else {
                    // A tag opening at depth 0 after the root has closed would be a second root.
                    if (stack_.empty() && rootSeen) malformed("more than one root element", i);
                    i = openTag(i);
                    rootSeen = true;
                }
            } else if (c == u'&') {
                String ent;
                size_t next;
                if (!readEntity(s_, i, ent, next)) malformed("bad entity", i);
                text(ent, i);
                i = next;
            } else {
                // Plain characters reach text() one at a time, so the whitespace check can report
                // each one's own position.
                text(s_.substr(i, 1), i);
                ++i;
            }
        }
        if (!stack_.empty()) malformed("unclosed element", n);
        if (!rootSeen) malformed("no root element", n);
    }

private:
    // Reads a start tag from its "<", collects its attributes with entities expanded, and returns
    // the index just past ">".
    size_t openTag(size_t i) {
        size_t n = s_.size();
        size_t j = i + 1;
        if (j >= n || !(isAsciiLetter(s_[j]) || s_[j] == u'_')) malformed("bad tag", i);
        size_t ns = j;
        while (j < n && isNameChar(s_[j])) ++j;
        String name(s_.substr(ns, j - ns));
        std::vector<std::pair<String, String>> attrs;
        for (;;) {
            bool spaced = false;
            while (j < n && isSpace(s_[j])) {
                ++j;
                spaced = true;
            }
            if (j >= n) malformed("unclosed tag", i);
            bool empty = false;
            if (s_[j] == u'/' && j + 1 < n && s_[j + 1] == u'>') {
                empty = true;
                j += 2;
            } else if (s_[j] == u'>') {
                ++j;
            } else {
                // An attribute must be separated from the name or previous value by whitespace.
                if (!spaced || !(isAsciiLetter(s_[j]) || s_[j] == u'_')) malformed("bad attribute", j);
                size_t as = j;
                while (j < n && isNameChar(s_[j])) ++j;
                String aname(s_.substr(as, j - as));
                while (j < n && isSpace(s_[j])) ++j;
                if (j >= n || s_[j] != u'=') malformed("attribute without value", j);
                ++j;
                while (j < n && isSpace(s_[j])) ++j;
                if (j >= n || (s_[j] != u'"' && s_[j] != u'\'')) malformed("unquoted attribute value", j);
                char16_t q = s_[j++];
                String value;
                while (j < n && s_[j] != q) {
                    if (s_[j] == u'<') malformed("\"<\" in attribute value", j);
                    if (s_[j] == u'&') {
                        String ent;
                        size_t next;
                        if (!readEntity(s_, j, ent, next)) malformed("bad entity", j);
                        value += ent;
                        j = next;
                    } else {
                        value.push_back(s_[j++]);
                    }
                }
                if (j >= n) malformed("unclosed attribute value", j);
                ++j;
                attrs.emplace_back(std::move(aname), std::move(value));
                continue;
            }
            // Only an outermost textformat starts a run; a nested one adds its text to the open
            // run. The run begins before the push, so its depth is the size the stack is about to
            // have.
            if (name == kRun && runDepth_ == 0) beginRun(attrs, stack_.size() + 1);
            if (empty) {
                // An empty-element textformat opens and closes at once with no text, so it appends
                // nothing.
                if (runDepth_ == stack_.size() + 1) endRun();
            } else {
                stack_.push_back(name);
            }
            return j;
        }
    }

    // Starts from inherit_ and overrides only attributes whose values parse. A repeated attribute
    // takes its last readable value, and unknown names are ignored.
    void beginRun(const std::vector<std::pair<String, String>>& attrs, size_t depth) {
        runDepth_ = depth;
        runText_.clear();
        runFormat_ = inherit_;
        for (const auto& [k, v] : attrs) {
            if (k == u"font") {
                // An empty font value keeps the inherited font.
                if (!v.empty()) runFormat_.font = v;
            } else if (k == u"size") {
                if (auto x = parseNumber(v, true)) runFormat_.size = *x;
            } else if (k == u"color") {
                if (auto c = parseRgb(v)) runFormat_.color = *c;
            } else if (k == u"bold") {
                if (auto b = parseBool(v)) runFormat_.bold = *b;
            } else if (k == u"italic") {
                if (auto b = parseBool(v)) runFormat_.italic = *b;
            } else if (k == u"underline") {
                if (auto b = parseBool(v)) runFormat_.underline = *b;
            } else if (k == u"align") {
                TextAlign a;
                if (CharFormat::parseAlign(v, a)) runFormat_.align = a;
            } else if (k == u"leading") {
                if (auto x = parseNumber(v, false)) runFormat_.leading = *x;
            }
        }
    }

    // Text of two characters or fewer, such as "()", adds no run.
    void endRun() {
        runDepth_ = 0;
        // The element's text without its first and last character.
        if (runText_.size() > 2) out_.append(std::u16string_view(runText_).substr(1, runText_.size() - 2), runFormat_);
    }

    // Outside the root only whitespace is allowed; inside the root but outside a textformat, text
    // is dropped.
    void text(std::u16string_view t, size_t at) {
        if (stack_.empty()) {
            for (char16_t c : t)
                if (!isSpace(c)) malformed("text outside the root element", at);
            return;
        }
        if (runDepth_ != 0) runText_ += t;
    }

    std::u16string_view s_;
    const CharFormat& inherit_;
    TextModel& out_;
    std::vector<String> stack_;
    size_t runDepth_ = 0;  // depth of the open textformat (0: none)
    String runText_;
    CharFormat runFormat_;
};

}  // namespace

// Clamps both ends into the text with end no earlier than begin: on 10 characters, begin 12 and
// end 5 become [10, 10) and only the empty root is written. pos is the start of the current run.
String RichTextForm::write(const TextModel& model, size_t begin, size_t end) {
    size_t n = model.length();
    begin = std::min(begin, n);
    end = std::min(std::max(end, begin), n);
    String out = String(u"<") + kRoot + u" version=\"1\">";
    size_t pos = 0;
    for (const auto& r : model.runs()) {
        // [a, b) is the part of this run inside the range; empty when the run lies wholly before
        // or after it.
        size_t a = std::max(pos, begin), b = std::min<size_t>(pos + r.length, end);
        pos += r.length;
        if (a >= b) {
            if (pos >= end) break;
            continue;
        }
        const CharFormat& f = model.format(r.format);
        out += String(u"<") + kRun + u" font=\"";
        escapeInto(out, f.font, true);
        // Every property is written, so reading the form back never falls back on the inherited
        // format.
        out += u"\" size=\"" + numberToString(f.size) + u"\" color=\"" + colorText(f.color) + u"\" bold=\"" +
               boolText(f.bold) + u"\" italic=\"" + boolText(f.italic) + u"\" underline=\"" + boolText(f.underline) +
               u"\" align=\"" + CharFormat::alignName(f.align) + u"\" leading=\"" + numberToString(f.leading) + u"\">(";
        for (size_t k = a; k < b; ++k) {
            char16_t c = model.text()[k];
            // A raw carriage return would be read back as a line feed by XML readers.
            if (c == u'\r')
                out += u"&#13;";
            else
                escapeInto(out, std::u16string_view(&model.text()[k], 1), false);
        }
        out += String(u")</") + kRun + u">";
        if (pos >= end) break;
    }
    out += String(u"</") + kRoot + u">";
    return out;
}

// The model is built fresh; if the scanner throws, it is discarded and the exception propagates.
TextModel RichTextForm::read(std::u16string_view xml, const CharFormat& inherit) {
    TextModel out;
    XmlScanner(xml, inherit, out).run();
    return out;
}

}  // namespace rt
