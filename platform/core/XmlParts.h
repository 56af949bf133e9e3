#pragma once
// What a book's XML (its content file, its art file) makes the program build, counted on the
// file's bytes before any tree is built: a tree node costs many times the few bytes that write
// it (`<x/>` is four bytes, its node sixty-four), so a file well within its size limit could
// otherwise ask for gigabytes.
#include <cstddef>
#include <string_view>

namespace rt {

// The most parts (elements, attributes and texts together) one file may hold. The bundled
// book's content file holds 230 and its art file 3,235; a file this full builds a tree of about
// 64 MB.
constexpr size_t kMostXmlParts = 1000000;

// The byte offset in `utf8` of the first part past `most`: an element's `<`, an attribute's
// `=` or a text's first character that is not blank. Blank text between elements, comments,
// processing instructions and the document type are not parts: the reader keeps none of them.
// npos when the file holds no more than `most`. The count never falls short of what the tree
// holds, malformed files included.
size_t xmlPartPastLimit(std::string_view utf8, size_t most = kMostXmlParts);

}  // namespace rt
