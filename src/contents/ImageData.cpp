/*
 * Builds one image entry from an `img` element's `targ` attribute.
 */
#include "contents/ImageData.h"

namespace contents {

// A missing `targ` attribute yields pugixml's empty value text.
ImageData::ImageData(pugi::xml_node imageXML) : targURL(rt::fromUtf8(imageXML.attribute("targ").value())) {}

}  // namespace contents
