// The workbook's shared string table: cells hold text as an index into it.
#include "shared_strings.h"

#include "xml_part.h"

#include <cstdio>

namespace tolvik::xlbridge {

namespace {

constexpr const char* kEmptyTable =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>)";

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool escapeFollows(std::string_view text, size_t at) {
    if (at + 7 > text.size() || text[at + 1] != 'x' || text[at + 6] != '_') return false;
    for (size_t i = at + 2; i < at + 6; ++i)
        if (!isHex(text[i])) return false;
    return true;
}

void appendEscape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "_x%04X_", code);
    out += escape;
}

bool needsKeptBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    return isBlank(text.front()) || isBlank(text.back());
}

}  // namespace

std::string spreadsheetText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if ((c < 0x20 && c != '\t' && c != '\n') || (c == '_' && escapeFollows(text, at)))
            appendEscape(out, c);
        else
            out += text[at];
    }
    return out;
}

Result<void> SharedStrings::load(const std::string& bytes, const std::string& partName) {
    if (Result<void> loaded = loadXml(document_, bytes, partName); !loaded) return loaded;
    table_ = document_.document_element();
    for (pugi::xml_node item = table_.first_child(); item; item = item.next_sibling())
        if (item.type() == pugi::node_element && localName(item) == "si") ++uniqueCount_;
    references_ = table_.attribute("count").as_llong(uniqueCount_);
    return {};
}

void SharedStrings::createEmpty() {
    document_.load_string(kEmptyTable, pugi::parse_default | pugi::parse_declaration);
    table_ = document_.document_element();
}

int SharedStrings::indexOf(std::string_view text) {
    ++references_;
    const auto [entry, isNew] = added_.try_emplace(std::string(text), uniqueCount_);
    if (!isNew) return entry->second;
    pugi::xml_node textNode = appendElement(appendElement(table_, "si"), "t");
    if (needsKeptBlanks(text)) textNode.append_attribute("xml:space") = "preserve";
    textNode.text().set(spreadsheetText(text).c_str());
    return uniqueCount_++;
}

std::string SharedStrings::xml() {
    setNumber(table_, "count", references_);
    setNumber(table_, "uniqueCount", uniqueCount_);
    return xmlText(document_);
}

}  // namespace tolvik::xlbridge
