#pragma once
// The rich form of a range of a field: a <flashrichtext version="1"> root holding one
// <textformat> element per run, every property written as an attribute (font, size, color,
// bold, italic, underline, align, leading). The text of a run is XML-escaped and written
// between two marker characters, "(" and ")", because a reader takes an element's text
// without its first and last character; this keeps spaces and line feeds at the ends of a
// run intact. So "<flashrichtext version="1"><textformat>( )</textformat></flashrichtext>"
// inserts exactly one space.
#include <string_view>

#include "platform/core/String.h"
#include "platform/text/CharFormat.h"
#include "platform/text/TextModel.h"

namespace rt {

class RichTextForm {
public:
    static String write(const TextModel& model, size_t begin, size_t end);
    // The runs of a rich form. A property a textformat leaves out (or gives a value that
    // cannot be read) is taken from `inherit`. A form that is not well-formed XML raises
    // rt::Error and gives nothing.
    static TextModel read(std::u16string_view xml, const CharFormat& inherit);
};

}  // namespace rt
