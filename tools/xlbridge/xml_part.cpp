// Reading and writing the XML parts of a workbook with pugixml.
#include "xml_part.h"

#include "converter_errors.h"

#include <QString>

#include <algorithm>

namespace tolvik::xlbridge {

namespace {

// Returns the text after the first colon, or the whole name when there is none, so "r:id" and "id"
// both give "id". Element and attribute names are both matched through it.
std::string_view afterColon(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Names a new child after its parent's prefix: under "x:sheetData" the local name "row" becomes
// "x:row", and under an unprefixed parent it stays "row".
std::string qualifiedLike(pugi::xml_node parent, std::string_view local) { return prefixOf(parent).append(local); }

// Collects pugixml's output into the caller's string, which must outlive the save that writes
// through it.
struct StringWriter : pugi::xml_writer {
    explicit StringWriter(std::string& text) : text(text) {}
    std::string& text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

// A parse that succeeds but leaves no document element, such as one with only a declaration or
// comment, is reported as damaged too, with the part's name and pugixml's description.
Result<void> loadXml(pugi::xml_document& document, const std::string& bytes, const std::string& partName) {
    // Whitespace alone is kept where it is an element's only content: a cell text of one blank.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    if (!parsed || !document.document_element())
        return workbookDamaged(QStringLiteral("%1: %2").arg(QString::fromStdString(partName), QString::fromUtf8(parsed.description())));
    return {};
}

std::string xmlText(const pugi::xml_document& document) {
    std::string text;
    StringWriter writer(text);
    // Raw format with an empty indent adds no whitespace, so text and blanks come out as they were
    // parsed.
    document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return text;
}

// Each run between special characters goes in with one append: "a<b" becomes "a&lt;b". Quotes are
// left as they are.
void appendEscapedXml(std::string& out, std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        // find_first_of gives npos when no special character is left; min turns that into the
        // text's size, so the last run is copied and the loop ends.
        const size_t special = std::min(text.find_first_of("&<>", at), text.size());
        out.append(text, at, special - at);
        if (special == text.size()) break;
        out += text[special] == '&' ? "&amp;" : text[special] == '<' ? "&lt;" : "&gt;";
        at = special + 1;
    }
}

std::string_view localName(pugi::xml_node node) { return afterColon(node.name()); }

std::string prefixOf(pugi::xml_node node) {
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    // The substring runs to colon + 1 so that the colon stays with the prefix.
    return std::string(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1));
}

// Only element children count, and the first match in document order wins. A null node, which
// tests false, means none was found.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child) == local) return child;
    return {};
}

pugi::xml_node appendElement(pugi::xml_node parent, std::string_view local) {
    return parent.append_child(qualifiedLike(parent, local).c_str());
}

pugi::xml_node prependElement(pugi::xml_node parent, std::string_view local) {
    return parent.prepend_child(qualifiedLike(parent, local).c_str());
}

pugi::xml_node insertElementBefore(pugi::xml_node parent, std::string_view local, pugi::xml_node before) {
    // A null before means the new element goes at the end. In insertElementAfter below, a null
    // after means it goes at the start.
    if (!before) return appendElement(parent, local);
    return parent.insert_child_before(qualifiedLike(parent, local).c_str(), before);
}

pugi::xml_node insertElementAfter(pugi::xml_node parent, std::string_view local, pugi::xml_node after) {
    if (!after) return prependElement(parent, local);
    return parent.insert_child_after(qualifiedLike(parent, local).c_str(), after);
}

// The first attribute in document order whose local part matches is returned, so when both "id"
// and "r:id" are present the earlier one wins.
pugi::xml_attribute attributeNamed(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (afterColon(attribute.name()) == local) return attribute;
    return {};
}

void setNumber(pugi::xml_node node, const char* name, long long value) {
    // Looks up the name exactly as written, prefix included. An existing attribute keeps its
    // place; a missing one is appended last.
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) attribute = node.append_attribute(name);
    attribute.set_value(value);
}

}  // namespace tolvik::xlbridge
