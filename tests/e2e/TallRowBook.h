#pragma once
// The bundled book with the main menu's first link named by a name of 2,400 characters: its row
// is far taller than the menu's list, so that only the row's top shows and its centre lies
// below the list, where a press reaches nothing.
#include <filesystem>
#include <string>

#include "HostileBook.h"

namespace tall_row {

inline std::filesystem::path makeBook(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(VOREL_SOURCE_DIR) / "assets";
    fs::copy(assets, dir, fs::copy_options::recursive);
    std::string name;
    for (int i = 0; i < 300; ++i) name += "\u06A9\u062A\u0627\u0628 \u0646\u0648 ";
    std::string xml = hostile::readText(assets / "Data/data.xml");
    hostile::replaceOnce(
        xml,
        "\u067E\u06CC\u0634\u200C\u062F\u0631\u0622\u0645\u062F: \u062F\u0631 \u0686\u0648\u0628\u06CC \u0628\u0627\u063A\" id=\"preface\"",
        name + "\" id=\"preface\"");
    hostile::writeText(dir / "Data/data.xml", xml);
    return dir;
}

}  // namespace tall_row
