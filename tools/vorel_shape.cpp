// vorel_shape: shapes Persian text the way page titles are shaped, one line at a time, so
// that the shaper can be compared with other shapers on any text.
//
//   vorel_shape [--digits] [--codepoints] < in.txt > out.txt
//
// Each UTF-8 line on standard input becomes one line of presentation forms in visual order
// (its first character is the visual left end). --digits turns the ASCII digits of the
// result into Persian digits; --codepoints writes each result as hexadecimal code points
// instead of text. A line's CR LF ending is read as LF.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "UnicodeStatic.h"
#include "platform/core/String.h"

namespace {

void usage(std::FILE* to) {
    std::fputs(
        "usage: vorel_shape [--digits] [--codepoints]\n"
        "Reads UTF-8 lines on standard input and writes each one shaped into Arabic\n"
        "presentation forms in visual order.\n"
        "  --digits      write the digits of the result as Persian digits\n"
        "  --codepoints  write each result as hexadecimal code points\n",
        to);
}

std::string codePointList(const rt::String& s) {
    std::string out;
    char buf[16];
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(cp));
        out += buf;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool digits = false;
    bool codepoints = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--digits") == 0) {
            digits = true;
        } else if (std::strcmp(argv[i], "--codepoints") == 0) {
            codepoints = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "vorel_shape: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    std::ios::sync_with_stdio(false);
    // Untied, standard output is written when its buffer fills, not before every read of a line.
    std::cin.tie(nullptr);
    std::string line;
    bool first = true;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark is a file marker, not text of the first line.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        const rt::String shaped = UnicodeStatic::convert(rt::fromUtf8(line), false, digits);
        std::cout << (codepoints ? codePointList(shaped) : rt::toUtf8(shaped)) << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
