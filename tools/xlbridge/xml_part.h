// Reading and writing the XML parts of a workbook with pugixml. Elements are matched by their
// local name, so parts that spell the spreadsheet namespace with a prefix ("x:row") work too;
// new elements take the prefix of their parent.
#pragma once

#include "common/result.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tolvik::xlbridge {

Result<void> loadXml(pugi::xml_document& document, const std::string& bytes, const std::string& partName);
std::string xmlText(const pugi::xml_document& document);

// Appends text as an element's content: &, < and > as references.
void appendEscapedXml(std::string& out, std::string_view text);

std::string_view localName(pugi::xml_node node);
// The element's prefix with its colon ("x:"), empty when it has none.
std::string prefixOf(pugi::xml_node node);
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local);

// A new child element with the parent's prefix: at the end, at the start, in front of before
// or behind after.
pugi::xml_node appendElement(pugi::xml_node parent, std::string_view local);
pugi::xml_node prependElement(pugi::xml_node parent, std::string_view local);
pugi::xml_node insertElementBefore(pugi::xml_node parent, std::string_view local, pugi::xml_node before);
pugi::xml_node insertElementAfter(pugi::xml_node parent, std::string_view local, pugi::xml_node after);

// The attribute whose local name is local ("r:id" for "id"), in any namespace.
pugi::xml_attribute attributeNamed(pugi::xml_node node, std::string_view local);

// Sets a number attribute such as count="12", adding it when missing.
void setNumber(pugi::xml_node node, const char* name, long long value);

}  // namespace tolvik::xlbridge
