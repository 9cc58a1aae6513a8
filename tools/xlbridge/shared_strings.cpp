// The workbook's shared string table: cells hold text as an index into it.
#include "shared_strings.h"

#include "xml_part.h"

#include <cstdio>

namespace tolvik::xlbridge {

namespace {

// The table written for a workbook that has none: no strings, and both counts at zero until
// writer() sets them.
constexpr const char* kEmptyTable =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>)";

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// True when text[at] begins the seven characters "_xHHHH_" with four hex digits, the form of an
// escape; its underscore is then escaped, so "_x0041_" is written "_x005F_x0041_".
bool escapeFollows(std::string_view text, size_t at) {
    if (at + 7 > text.size() || text[at + 1] != 'x' || text[at + 6] != '_') return false;
    for (size_t i = at + 2; i < at + 6; ++i)
        if (!isHex(text[i])) return false;
    return true;
}

// U+FFFE or U+FFFF when its UTF-8 bytes start at at, 0 otherwise.
unsigned nonCharacterAt(std::string_view text, size_t at) {
    // U+FFFE and U+FFFF are EF BF followed by BE or BF; last & 0x3F adds 0x3E or 0x3F to 0xFFC0,
    // giving 0xFFFE or 0xFFFF.
    if (text.substr(at, 2) != "\xEF\xBF" || at + 2 >= text.size()) return 0;
    const unsigned char last = static_cast<unsigned char>(text[at + 2]);
    return last == 0xBE || last == 0xBF ? 0xFFC0u + (last & 0x3Fu) : 0;
}

void appendEscape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "_x%04X_", code);
    out += escape;
}

bool needsKeptBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    // Marks text whose t element needs xml:space="preserve" so its leading or trailing blanks are
    // kept.
    return isBlank(text.front()) || isBlank(text.back());
}

}  // namespace

std::string spreadsheetText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // Control characters other than tab and newline (carriage return included) become their
        // escape, and '_' does only when an escape pattern follows it.
        if ((c < 0x20 && c != '\t' && c != '\n') || (c == '_' && escapeFollows(text, at))) {
            appendEscape(out, c);
        } else if (const unsigned nonCharacter = nonCharacterAt(text, at)) {
            appendEscape(out, nonCharacter);
            // With the loop's increment, this moves past all three bytes of the character.
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

Result<void> SharedStrings::load(const std::string& bytes, const std::string& partName) {
    if (Result<void> loaded = loadXml(document_, bytes, partName); !loaded) return loaded;
    table_ = document_.document_element();
    for (pugi::xml_node item = table_.first_child(); item; item = item.next_sibling())
        if (item.type() == pugi::node_element && localName(item) == "si") ++uniqueCount_;
    // count is the number of references to the table; when the attribute is absent it starts at
    // one per string.
    references_ = table_.attribute("count").as_llong(uniqueCount_);
    return {};
}

void SharedStrings::createEmpty() {
    document_.load_string(kEmptyTable, pugi::parse_default | pugi::parse_declaration);
    table_ = document_.document_element();
}

std::string_view SharedStrings::added(std::uint32_t index) const {
    // addedEnds_ holds cumulative end offsets: with "ab" and "c" added, addedText_ is "abc", the
    // ends are {2, 3}, and added(1) starts at 2 with length 1.
    const std::uint64_t begin = index == 0 ? 0 : addedEnds_[index - 1];
    return std::string_view(addedText_).substr(begin, addedEnds_[index] - begin);
}

void SharedStrings::grow() {
    // Sizes stay powers of two (1024, then doubling), so & mask replaces a modulo; each slot keeps
    // its tag and only its position is recomputed.
    std::vector<std::uint64_t> larger(std::max<size_t>(slots_.size() * 2, 1024), 0);
    const size_t mask = larger.size() - 1;
    for (const std::uint64_t slot : slots_) {
        if (slot == 0) continue;
        size_t at = std::hash<std::string_view>{}(added(static_cast<std::uint32_t>(slot) - 1)) & mask;
        while (larger[at] != 0) at = (at + 1) & mask;
        larger[at] = slot;
    }
    slots_ = std::move(larger);
}

int SharedStrings::indexOf(std::string_view text) {
    ++references_;
    // Grows before the table would be over half full, keeping probe runs short and always leaving
    // a free slot to end the search.
    if ((addedEnds_.size() + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    // The hash's upper half beside each number spares comparing the text of most others.
    const std::uint64_t tag = hash & ~std::uint64_t{0xFFFFFFFF};
    size_t at = hash & mask;
    // Only strings added since load are searched; firstAdded is the index of the first of them,
    // e.g. 5 loaded strings make number 1 index 5.
    const int firstAdded = uniqueCount_ - static_cast<int>(addedEnds_.size());
    for (; slots_[at] != 0; at = (at + 1) & mask) {
        const std::uint32_t number = static_cast<std::uint32_t>(slots_[at]);
        if ((slots_[at] & ~std::uint64_t{0xFFFFFFFF}) == tag && added(number - 1) == text)
            return firstAdded + static_cast<int>(number) - 1;
    }
    addedText_ += text;
    addedEnds_.push_back(addedText_.size());
    slots_[at] = tag | addedEnds_.size();
    return uniqueCount_++;
}

PartWriter SharedStrings::writer() {
    // The strings the workbook had, around a marker where the added ones go; then those.
    return [this, stage = 0, next = std::uint32_t{0}, tail = std::string()](std::string& chunk) mutable -> Result<bool> {
        if (stage == 0) {
            // The counts are set just before the tree is written, so they include every indexOf
            // call made until then.
            setNumber(table_, "count", references_);
            setNumber(table_, "uniqueCount", uniqueCount_);
            if (addedEnds_.empty()) {
                chunk = xmlText(document_);
                return false;
            }
            static constexpr std::string_view kMarker = "xlbridge: strings added";
            // The marker, the table's last child, stands where the added si elements belong; the
            // text after it is kept as tail for the last call.
            pugi::xml_node marker = table_.append_child(pugi::node_comment);
            marker.set_value(kMarker.data());
            chunk = xmlText(document_);
            table_.remove_child(marker);
            const std::string markerText = "<!--" + std::string(kMarker) + "-->";
            const size_t at = chunk.rfind(markerText);
            tail = chunk.substr(at + markerText.size());
            chunk.resize(at);
            stage = 1;
            return true;
        }
        if (stage == 1) {
            const std::string prefix = prefixOf(table_);
            // Each call adds strings until the chunk holds at least 65536 bytes or none are left;
            // returning true asks to be called again.
            while (next < addedEnds_.size() && chunk.size() < (1u << 16)) {
                const std::string_view text = added(next++);
                chunk += '<' + prefix + "si><" + prefix + 't';
                if (needsKeptBlanks(text)) chunk += R"( xml:space="preserve")";
                chunk += '>';
                appendEscapedXml(chunk, spreadsheetText(text));
                chunk += "</" + prefix + "t></" + prefix + "si>";
            }
            if (next == addedEnds_.size()) stage = 2;
            return true;
        }
        // The last call gives the table's closing text; false ends the part.
        chunk = std::move(tail);
        return false;
    };
}

}  // namespace tolvik::xlbridge
