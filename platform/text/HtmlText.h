#pragma once
// The HTML a field reads and writes. Reading accepts tags in any case: FONT (FACE, SIZE,
// COLOR; SIZE may be "+n"/"-n"), B, I, U, P (ALIGN), BR, TEXTFORMAT (LEADING) and the
// entities &lt; &gt; &amp; &quot; &apos; &nbsp; and &#n; / &#xh;. Unknown tags are dropped,
// closing tags without an opening one are ignored, tags left open run to the end, and a "<"
// or "&" that does not begin a tag or an entity is a character like any other. Reading is one
// pass over the input: no input makes it fail or loop.
//
// Writing gives the field's own form: one P per paragraph, each run in a FONT with all its
// attributes quoted, B/I/U where set, line feeds as BR, TEXTFORMAT where the leading differs
// from the base format. Read back with the same base it gives the same characters and formats.
#include <string_view>

#include "platform/core/String.h"
#include "platform/text/CharFormat.h"
#include "platform/text/TextModel.h"

namespace rt {

class HtmlText {
public:
    // Replaces out's content by the characters of html, formatted from base.
    static void read(std::u16string_view html, const CharFormat& base, TextModel& out);
    static String write(const TextModel& model, const CharFormat& base);
};

}  // namespace rt
