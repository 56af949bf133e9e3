#pragma once
// Books made at bench time beside the bundled one: the bundled art and media copied in, a content
// file written here (none of them is committed).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace bench {

namespace fs = std::filesystem;

inline const fs::path kBundledBook = fs::path(VOREL_SOURCE_DIR) / "assets";

// Row names of varying length (two to eight words) from a few words written for these books.
inline std::string rowName(int i, unsigned& seed) {
    static const char* const words[] = {"باغ",
                                        "درخت",
                                        "انار",
                                        "شکوفه‌های",
                                        "بهاری",
                                        "کنار",
                                        "حوض",
                                        "آبی",
                                        "پرنده‌ها",
                                        "و",
                                        "لانه",
                                        "زیر",
                                        "ایوان",
                                        "خانه",
                                        "مادربزرگ",
                                        "روزهای",
                                        "پاییز",
                                        "برگ‌های",
                                        "زرد",
                                        "قصه"};
    std::string name;
    const int n = 2 + i % 7;
    for (int k = 0; k < n; ++k) {
        seed = seed * 1103515245u + 12345u;
        if (k) name += ' ';
        name += words[(seed >> 16) % 20];
    }
    return name;
}

// Copied, not linked: a book reads nothing outside its folder, and a link into the bundled book
// counts as outside (its title images and music would be refused). About 1.4 MB.
inline void copyBundledArt(const fs::path& dir) {
    fs::create_directories(dir / "Data");
    fs::copy_file(kBundledBook / "art.xml", dir / "art.xml");
    fs::copy(kBundledBook / "media", dir / "media", fs::copy_options::recursive);
}

// A name of exactly `units` UTF-16 units, of Persian words.
inline std::string nameOfUnits(int units) {
    static const char* const letters[] = {"ب", "ا", "غ", " ", "ا", "ن", "ا", "ر", " "};
    std::string name;
    for (int i = 0; i < units; ++i) name += letters[i % 9];
    return name;
}

// A small book: a home page leading to a menu page of `rows` rows ("bigMenu"), whose rows all
// lead to one text page ("note"); the names are of varying length, or of `nameUnits` units each.
inline fs::path makeMenuBook(const fs::path& dir, int rows, int nameUnits = 0) {
    copyBundledArt(dir);
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book>\n"
      << "  <page id=\"homePage\"><type>menu</type><title>باغ</title><image>media/titles/home.png</image>"
      << "<music>media/music/garden-theme.mp3</music><links><link name=\"فهرست\" id=\"bigMenu\" level=\"0\"/>"
      << "</links></page>\n"
      << "  <page id=\"bigMenu\"><type>menu</type><title>فهرست بلند</title>"
      << "<image>media/titles/contents.png</image><links>\n";
    unsigned seed = 11;
    for (int i = 0; i < rows; ++i)
        x << "    <link name=\"" << (nameUnits > 0 ? nameOfUnits(nameUnits) : rowName(i, seed))
          << "\" id=\"note\" level=\"1\"/>\n";
    x << "  </links></page>\n"
      << "  <page id=\"note\"><type>textPage</type><title>یادداشت</title><image>media/titles/preface.png</image>"
      << "<content>در باغ [[b]]انار[[/b]] شکوفه داده است.</content></page>\n</book>\n";
    std::ofstream(dir / "Data" / "data.xml") << x.str();
    return dir;
}

// The bundled book with a main menu ("MainMenu") of `rows` rows in place of its own five: a
// poetry collection's long index. The rows lead in turn to the pages the five led to.
inline fs::path makeLongIndexBook(const fs::path& dir, int rows) {
    std::ifstream in(kBundledBook / "Data" / "data.xml");
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string content = whole.str();
    const size_t page = content.find("<page id=\"MainMenu\">");
    const size_t open = page == std::string::npos ? page : content.find("<links>", page);
    const size_t close = open == std::string::npos ? open : content.find("</links>", open);
    if (close == std::string::npos) throw std::runtime_error("the bundled book has no main menu");
    const size_t first = open + 7;
    // The targets of the bundled rows, in order.
    std::vector<std::string> targets;
    for (size_t at = content.find(" id=\"", first); at < close; at = content.find(" id=\"", at + 1)) {
        const size_t end = content.find('"', at + 5);
        targets.push_back(content.substr(at + 5, end - at - 5));
    }
    if (targets.empty()) throw std::runtime_error("the bundled main menu has no rows");
    std::ostringstream rowsXml;
    rowsXml << '\n';
    unsigned seed = 11;
    for (int i = 0; i < rows; ++i)
        rowsXml << "      <link name=\"" << rowName(i, seed) << ' ' << i + 1 << "\" id=\""
                << targets[static_cast<size_t>(i) % targets.size()] << "\" level=\"1\"/>\n";
    rowsXml << "    ";
    copyBundledArt(dir);
    std::ofstream(dir / "Data" / "data.xml") << content.substr(0, first) << rowsXml.str() << content.substr(close);
    return dir;
}

}  // namespace bench
