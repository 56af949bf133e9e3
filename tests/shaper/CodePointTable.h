#pragma once
// Reads the shaper's data tables: one case a line, fields separated by ";", "#" to the end
// of a line is a comment. A field of code points is hexadecimal numbers separated by
// spaces, "-" for the empty text; code points above U+FFFF become surrogate pairs.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/String.h"

namespace shaper_test {

struct TableRow {
    int line = 0;
    std::vector<std::string> fields;
};

inline std::string dataPath(const std::string& file) {
    return std::string(VOREL_SOURCE_DIR) + "/tests/shaper/data/" + file;
}

inline std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

inline std::vector<TableRow> readTable(const std::string& file) {
    std::ifstream in(dataPath(file));
    if (!in) throw std::runtime_error("cannot open " + dataPath(file));
    std::vector<TableRow> rows;
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        ++n;
        const auto hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        if (trim(text).empty()) continue;
        TableRow row;
        row.line = n;
        std::stringstream ss(text);
        std::string field;
        while (std::getline(ss, field, ';')) row.fields.push_back(trim(field));
        rows.push_back(row);
    }
    return rows;
}

inline rt::String codePoints(const std::string& field) {
    rt::String out;
    if (field == "-") return out;
    std::stringstream ss(field);
    std::string hex;
    while (ss >> hex) {
        const unsigned long cp = std::stoul(hex, nullptr, 16);
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Code units as "0633 0644 ..." for failure messages.
inline std::string hexUnits(const rt::String& s) {
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
        if (!out.empty()) out.push_back(' ');
        out += buf;
    }
    return out.empty() ? "-" : out;
}

inline std::vector<std::string> readLines(const std::string& file) {
    std::ifstream in(dataPath(file), std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + dataPath(file));
    std::vector<std::string> lines;
    std::string text;
    while (std::getline(in, text)) lines.push_back(text);
    return lines;
}

}  // namespace shaper_test
