/*
 * Converts between the field's HTML and a TextModel. Reader does the reading in one pass: tags,
 * comments and entities are recognised where they start, and anything else becomes a character in
 * the format given by the stack of open tags. Characters of equal format gather in a buffer that
 * becomes one run of the model when the format changes. Paragraph breaks from a closing P are held
 * back until more text or another P follows. Writing walks the model paragraph by paragraph and
 * run by run, wrapping each run in FONT and style tags that Reader turns back into the same
 * formats.
 */
#include "platform/text/HtmlText.h"

#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/Number.h"
#include "platform/text/Markup.h"

namespace rt {

namespace {

using namespace markup;

char16_t upper(char16_t c) {
    // ASCII letters only; other characters pass unchanged.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

String upperAscii(std::u16string_view s) {
    String r(s);
    for (auto& c : r) c = upper(c);
    return r;
}

String decodeEntities(std::u16string_view s) {
    String out;
    String ent;
    // An '&' that starts no entity is kept as a character, so "a & b" stays as written.
    for (size_t i = 0; i < s.size();) {
        size_t next;
        if (s[i] == u'&' && readEntity(s, i, ent, next)) {
            out += ent;
            i = next;
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

struct Tag {
    bool closing = false;
    bool selfClosing = false;
    String name;                                   // upper case
    std::vector<std::pair<String, String>> attrs;  // upper-case names, decoded values
    const String* attr(std::u16string_view n) const {
        for (auto& a : attrs)
            if (a.first == n) return &a.second;
        return nullptr;
    }
};

// A tag at s[i] == '<'. False when what follows is not a complete tag.
bool readTag(std::u16string_view s, size_t i, Tag& tag, size_t& next) {
    size_t n = s.size();
    size_t j = i + 1;
    // Reset first, so a failed read leaves nothing of an earlier tag's name or attributes.
    tag = Tag();
    if (j < n && s[j] == u'/') {
        tag.closing = true;
        ++j;
    }
    // A '<' followed by a non-letter, as in "a < b" or "<1", is not a tag and stays text.
    if (j >= n || !isAsciiLetter(s[j])) return false;
    size_t nameStart = j;
    while (j < n && isNameChar(s[j])) ++j;
    tag.name = upperAscii(s.substr(nameStart, j - nameStart));
    for (;;) {
        while (j < n && isSpace(s[j])) ++j;
        // Input ending inside a tag is not a tag; the caller then keeps the '<' as a character.
        if (j >= n) return false;
        if (s[j] == u'>') {
            next = j + 1;
            return true;
        }
        if (s[j] == u'/' && j + 1 < n && s[j + 1] == u'>') {
            tag.selfClosing = true;
            next = j + 2;
            return true;
        }
        // The first attribute character is a letter or '_', both name characters, so each pass
        // consumes input and the loop ends.
        if (!isAsciiLetter(s[j]) && s[j] != u'_') return false;
        size_t an = j;
        while (j < n && isNameChar(s[j])) ++j;
        String aname = upperAscii(s.substr(an, j - an));
        while (j < n && isSpace(s[j])) ++j;
        String value;
        // An attribute without '=' gets an empty value, as in <P ALIGN>.
        if (j < n && s[j] == u'=') {
            ++j;
            while (j < n && isSpace(s[j])) ++j;
            if (j >= n) return false;
            if (s[j] == u'"' || s[j] == u'\'') {
                char16_t q = s[j++];
                size_t vs = j;
                while (j < n && s[j] != q) ++j;
                // An unclosed quote makes the whole tag text.
                if (j >= n) return false;
                value = decodeEntities(s.substr(vs, j - vs));
                ++j;
            } else {
                size_t vs = j;
                while (j < n && !isSpace(s[j]) && s[j] != u'>' && s[j] != u'<') ++j;
                if (j == vs) return false;
                value = decodeEntities(s.substr(vs, j - vs));
            }
        }
        // Repeated attributes are all kept; attr() returns the first.
        tag.attrs.emplace_back(std::move(aname), std::move(value));
    }
}

std::optional<double> parseSize(const String& v, double current) {
    std::u16string_view s(v);
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    // A sign makes a step from the current size: with 12, "+2" gives 14 and "-2" gives 10, while
    // "2" gives 2.
    bool relative = s[0] == u'+' || s[0] == u'-';
    double x = toNumber(String(s));
    if (!std::isfinite(x)) return std::nullopt;
    // A result that is not positive, such as "-20" on size 12, is refused and the caller keeps its
    // size.
    double size = relative ? current + x : x;
    // Two large relative steps can overflow.
    if (!(size > 0) || !std::isfinite(size)) return std::nullopt;
    return size;
}

class Reader {
public:
    Reader(const CharFormat& base, TextModel& out) : base_(base), out_(out) {}

    void run(std::u16string_view s) {
        // The model is emptied first, so the result holds only what html describes.
        out_.clear();
        String ent;
        Tag tag;
        for (size_t i = 0; i < s.size();) {
            char16_t c = s[i];
            size_t next;
            // An unclosed comment is not skipped: readTag then refuses it, since '!' is no letter,
            // and its characters stay as text.
            if (c == u'<' && s.substr(i, 4) == u"<!--") {
                size_t close = s.find(u"-->", i + 4);
                if (close != std::u16string_view::npos) {
                    i = close + 3;
                    continue;
                }
            }
            if (c == u'<' && readTag(s, i, tag, next)) {
                onTag(tag);
                i = next;
                continue;
            }
            if (c == u'&' && readEntity(s, i, ent, next)) {
                // Entity text goes through put like any character, so a held-back paragraph break
                // comes first.
                for (char16_t e : ent) put(e);
                i = next;
                continue;
            }
            put(c);
            ++i;
        }
        // The last buffered run must reach the model before evenParagraphs runs over it.
        flush();
        out_.evenParagraphs();
    }

private:
    struct Frame {
        String name;
        CharFormat format;
    };

    // With no tag open, text takes the base format.
    const CharFormat& current() const { return stack_.empty() ? base_ : stack_.back().format; }

    void flush() {
        if (!buffer_.empty()) {
            out_.append(buffer_, bufferFormat_);
            buffer_.clear();
        }
    }

    // Characters of one format gather in a buffer; a change of format moves them out.
    void emit(char16_t c, const CharFormat& f) {
        // Runs split on CharFormat equality, so <B></B> around nothing adds no run and adjacent
        // equal formats merge.
        if (!buffer_.empty() && !(bufferFormat_ == f)) flush();
        if (buffer_.empty()) bufferFormat_ = f;
        buffer_.push_back(c);
        last_ = c;
        any_ = true;
    }

    void flushPendingBreak() {
        if (pending_) {
            pending_ = false;
            // The break takes the format of the paragraph it closes, not of the text that follows.
            emit(u'\n', pendingFormat_);
        }
    }

    void put(char16_t c) {
        flushPendingBreak();
        emit(c, current());
    }

    // False before any character, so a leading <P> adds no empty line.
    bool endsWithBreak() const { return any_ && TextModel::isBreak(last_); }

    void push(const String& name, const CharFormat& f) { stack_.push_back(Frame{name, f}); }

    void onTag(const Tag& t) {
        const String& name = t.name;
        if (t.closing) {
            // Searches from the innermost tag; closing one also closes every tag opened inside it,
            // so in <B><I>x</B>y the y is neither bold nor italic.
            for (size_t k = stack_.size(); k-- > 0;) {
                if (stack_[k].name != name) continue;
                CharFormat inside = stack_[k].format;
                stack_.resize(k);
                // The break is held back: at the end of input none is added, and text or a new P
                // emits it.
                if (name == u"P" && !endsWithBreak()) {
                    pending_ = true;
                    pendingFormat_ = inside;
                }
                return;
            }
            return;  // nothing open by that name
        }
        // Handled before the self-closing test, so <BR> and <BR/> both give a line feed.
        if (name == u"BR") {
            put(u'\n');
            return;
        }
        // A self-closing tag of any other name has no content to format and is ignored.
        if (t.selfClosing) return;
        CharFormat f = current();
        if (name == u"FONT") {
            // An empty FACE keeps the inherited family.
            if (auto* v = t.attr(u"FACE"); v && !v->empty()) f.font = *v;
            if (auto* v = t.attr(u"SIZE"))
                if (auto sz = parseSize(*v, f.size)) f.size = *sz;
            if (auto* v = t.attr(u"COLOR"))
                if (auto col = parseColor(*v)) f.color = *col;
        } else if (name == u"B") {
            f.bold = true;
        } else if (name == u"I") {
            f.italic = true;
        } else if (name == u"U") {
            f.underline = true;
        } else if (name == u"P") {
            // A new paragraph starts on a fresh line: the held-back break is emitted, or one is
            // added after text that does not end with a break, so <P>a</P><P>b</P> reads as
            // "a\nb".
            if (pending_)
                flushPendingBreak();
            else if (any_ && !endsWithBreak())
                emit(u'\n', current());
            f = current();
            if (auto* v = t.attr(u"ALIGN")) {
                TextAlign a;
                // An ALIGN value parseAlign refuses keeps the inherited alignment.
                if (CharFormat::parseAlign(*v, a)) f.align = a;
            }
        } else if (name == u"TEXTFORMAT") {
            if (auto* v = t.attr(u"LEADING")) {
                double l = toNumber(*v);
                // A non-numeric LEADING keeps the inherited leading.
                if (std::isfinite(l)) f.leading = l;
            }
        } else {
            return;  // a tag the field does not know: dropped, its content stays
        }
        push(name, f);
    }

    // Held by reference: base and out must outlive the Reader, as they do in read().
    const CharFormat& base_;
    TextModel& out_;
    std::vector<Frame> stack_;
    String buffer_;
    CharFormat bufferFormat_;
    // A paragraph break not yet emitted, with the format of the paragraph it closes.
    bool pending_ = false;
    CharFormat pendingFormat_;
    // The last emitted character, meaningful only once any_ is set.
    char16_t last_ = 0;
    bool any_ = false;
};

}  // namespace

void HtmlText::read(std::u16string_view html, const CharFormat& base, TextModel& out) {
    Reader(base, out).run(html);
}

String HtmlText::write(const TextModel& model, const CharFormat& base) {
    String out;
    const String& t = model.text();
    const auto& runs = model.runs();
    size_t n = t.size();
    size_t runIndex = 0, runStart = 0;
    size_t ps = 0;
    // One paragraph per pass: ps to pe spans its characters and its break, a CR LF pair counting
    // as one break.
    while (ps < n) {
        size_t pe = ps;
        while (pe < n && !TextModel::isBreak(t[pe])) ++pe;
        if (pe < n) {
            if (t[pe] == u'\r' && pe + 1 < n && t[pe + 1] == u'\n') ++pe;
            ++pe;
        }
        while (runStart + runs[runIndex].length <= ps) runStart += runs[runIndex++].length;
        // The paragraph's alignment and leading come from the format of its first character.
        const CharFormat& pf = model.format(runs[runIndex].format);
        bool leading = pf.leading != base.leading;
        if (leading) out += u"<TEXTFORMAT LEADING=\"" + numberToString(pf.leading) + u"\">";
        out += u"<P ALIGN=\"" + upperAscii(CharFormat::alignName(pf.align)) + u"\">";
        size_t r = runIndex, rs = runStart;
        while (rs < pe) {
            // Runs are clipped to the paragraph: a run spanning two paragraphs is written in both,
            // each part in its own FONT.
            size_t a = std::max(rs, ps), b = std::min(rs + runs[r].length, pe);
            const CharFormat& f = model.format(runs[r].format);
            out += u"<FONT FACE=\"";
            escapeInto(out, f.font, true);
            out += u"\" SIZE=\"" + numberToString(f.size) + u"\" COLOR=\"" + colorText(f.color) + u"\">";
            if (f.bold) out += u"<B>";
            if (f.italic) out += u"<I>";
            if (f.underline) out += u"<U>";
            // The paragraph's own break is written here too: a line feed as BR, a carriage return
            // as the &#13; entity, both of which read back as the same character.
            for (size_t k = a; k < b; ++k) {
                char16_t c = t[k];
                if (c == u'\n')
                    out += u"<BR>";
                else if (c == u'\r')
                    out += u"&#13;";
                else
                    escapeInto(out, std::u16string_view(&t[k], 1), false);
            }
            // Closed in reverse order of opening, so the tags nest.
            if (f.underline) out += u"</U>";
            if (f.italic) out += u"</I>";
            if (f.bold) out += u"</B>";
            out += u"</FONT>";
            rs += runs[r].length;
            ++r;
        }
        out += u"</P>";
        if (leading) out += u"</TEXTFORMAT>";
        ps = pe;
    }
    return out;
}

}  // namespace rt
