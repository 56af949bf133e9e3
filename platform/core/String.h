#pragma once
// Text inside the program is UTF-16, counted in code units as the content expects;
// UTF-8 exists only at the edges (files, logs, libraries).
#include <string>
#include <string_view>
#include <vector>

namespace rt {

using String = std::u16string;

// Malformed UTF-8 becomes U+FFFD, one per bad sequence; nothing is dropped silently.
String fromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

inline String u(std::string_view utf8) {
    return fromUtf8(utf8);
}

// Where byte `offset` of UTF-8 text lies, as an editor shows it: "line L, column C", both from
// 1. LF, CR LF and a lone CR each end a line; columns count characters as fromUtf8 decodes
// them (a malformed byte is one), not bytes. A byte-order mark at the start is not counted.
std::string lineAndColumn(std::string_view utf8, size_t offset);

// A name from a book as one line of a log may quote it: C0 and C1 controls and DEL become
// escapes (`\n`, `\x1b`, `\u0085`), a backslash is doubled, and a byte that is not UTF-8 is
// written as `\xNN`, so that no name can start a line of its own or drive a terminal.
std::string printable(std::string_view utf8);

// The string operations the content relies on, with their exact edge rules.
String charAt(const String& s, long long i);  // "" outside [0, length)
long long indexOf(const String& s, const String& what, long long from = 0);
long long lastIndexOf(const String& s, const String& what);
std::vector<String> split(const String& s, const String& sep);  // keeps empty pieces
String join(const std::vector<String>& parts, const String& sep);
String replaceAll(const String& s, const String& from, const String& to);
String toLowerAscii(String s);
String toUpperAscii(String s);
// Trims space, tab, CR and LF at both ends, as element text is trimmed.
String trimXmlSpace(const String& s);

}  // namespace rt
