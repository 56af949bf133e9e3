#include "contents/ImageData.h"

#include "contents/XmlText.h"

namespace contents {

ImageData::ImageData(pugi::xml_node imageXML) : targURL(XmlText::toString(imageXML.attribute("targ").value())) {}

}  // namespace contents
