#pragma once
#include <cstddef>
#include <memory>
#include <pugixml.hpp>

#include "contents/ImageData.h"
#include "contents/LinkData.h"
#include "platform/core/String.h"

namespace contents {

// One page of the content file. A page read from a `page` element always has its three
// lists (empty where the file has none); only the empty page made for a missing id has
// null lists.
class PageData {
public:
    explicit PageData(pugi::xml_node inputXML = pugi::xml_node());

    // A field given as markup is written two blanks deeper per level as long as its
    // elements nest no more than this many levels below it; deeper, it is written without
    // indent, so that its text stays in proportion to the file.
    static constexpr int kIndentedLevels = 16;

    // The most links a list keeps: a menu shows one row per link of its list (the home page an
    // icon per link, each loading its picture), and builds them all in one step on opening. A
    // longer list is cut there, with one line on stderr. The bundled book's longest list has 5;
    // a menu page this long opens in a fraction of a second.
    static constexpr size_t kMostRows = 2000;

    rt::String id;
    rt::String musicURL;
    rt::String type;
    rt::String title;
    rt::String imageTarget;
    rt::String content;
    std::shared_ptr<LinkList> links1;
    std::shared_ptr<LinkList> links2;
    std::shared_ptr<ImageList> images;
};

}  // namespace contents
