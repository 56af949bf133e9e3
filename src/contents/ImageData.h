#pragma once
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "platform/core/String.h"

namespace contents {

// An image named by an `img` element of a page.
class ImageData {
public:
    explicit ImageData(pugi::xml_node imageXML);

    rt::String targURL;
};

using ImageList = std::vector<std::shared_ptr<ImageData>>;

}  // namespace contents
