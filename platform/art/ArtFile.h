#pragma once
// Reads a book's art file (XML; the format is described in docs/art-format.md) into symbols.
#include <optional>
#include <string>

#include "platform/display/Symbol.h"

namespace rt {

struct ArtDocument {
    double width = 1024, height = 768, frameRate = 24;
    String documentSymbol;  // the symbol whose class is the document class
    SymbolLibrary library;
};

class BookFile;

class ArtFile {
public:
    // Null with a reason (for XML errors: line and column) when the file cannot be used.
    static std::optional<ArtDocument> load(const BookFile& file, std::string* error);
    static std::optional<ArtDocument> parse(const std::string& text, std::string* error);
};

}  // namespace rt
