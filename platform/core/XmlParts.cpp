#include "platform/core/XmlParts.h"

namespace rt {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Past the first `end` at or after `from`; the end of the text when there is none.
size_t after(std::string_view s, size_t from, std::string_view end) {
    const size_t at = s.find(end, from);
    return at == std::string_view::npos ? s.size() : at + end.size();
}

}  // namespace

size_t xmlPartPastLimit(std::string_view s, size_t most) {
    constexpr size_t npos = std::string_view::npos;
    size_t parts = 0;
    // Counts one part; true when it is one too many.
    auto over = [&] { return ++parts > most; };
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t lt = s.find('<', pos);
        const size_t textEnd = lt == npos ? s.size() : lt;
        for (size_t i = pos; i < textEnd; ++i)
            if (!isBlank(s[i])) {
                if (over()) return i;
                break;
            }
        if (lt == npos) break;
        const std::string_view rest = s.substr(lt + 1);
        if (rest.starts_with("!--")) {
            pos = after(s, lt + 4, "-->");
        } else if (rest.starts_with("![CDATA[")) {
            if (over()) return lt;
            pos = after(s, lt + 9, "]]>");
        } else if (rest.starts_with("?")) {
            pos = after(s, lt + 2, "?>");
        } else if (rest.starts_with("!")) {
            // A document type, whose declarations in brackets may hold '>' of their own.
            const size_t gt = s.find('>', lt);
            const size_t bracket = s.find('[', lt);
            pos = bracket < gt ? after(s, after(s, bracket, "]"), ">") : after(s, lt, ">");
        } else if (rest.starts_with("/")) {
            pos = after(s, lt, ">");
        } else {
            if (over()) return lt;
            // The start tag: one part per attribute, its value skipped whole.
            size_t i = lt + 1;
            while (i < s.size() && s[i] != '>') {
                const char c = s[i];
                if (c == '"' || c == '\'') {
                    const size_t close = s.find(c, i + 1);
                    i = close == npos ? s.size() : close + 1;
                    continue;
                }
                if (c == '=' && over()) return i;
                ++i;
            }
            pos = i < s.size() ? i + 1 : s.size();
        }
    }
    return npos;
}

}  // namespace rt
