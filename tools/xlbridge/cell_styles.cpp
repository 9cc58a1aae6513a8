// The workbook's cell formats, as far as dates need them.
#include "cell_styles.h"

#include "converter_errors.h"
#include "xml_part.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tolvik::xlbridge {

namespace {

// Japanese Excel's default font, so that a new workbook looks like one made there.
constexpr const char* kDefaultStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="游ゴシック"/><family val="3"/><charset val="128"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// The lowest number a workbook's own formats may take; lower ones are built in.
constexpr int kFirstCustomFormat = 164;

// These codes are also the text that numberFormatId looks for among the workbook's own formats, so
// an equal existing format is reused.
const char* formatCode(DateKind kind) {
    switch (kind) {
    case DateKind::Date: return "yyyy/mm/dd";
    case DateKind::DateTime: return "yyyy/mm/dd h:mm:ss";
    case DateKind::Time: return "h:mm:ss";
    }
    return "";
}

// Built-in ids are judged by number alone, with no lookup in numFmts.
bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date or a time when, outside quoted text, escaped characters and
// bracketed colours or conditions, it uses a letter of year, month, day, hour or second.
bool isDateFormatCode(std::string_view code) {
    // "yyyy/mm/dd" and "[h]:mm" show dates or times; "[Red]0.00", "General" and "0\"d\"" do not.
    for (size_t at = 0; at < code.size(); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[at])));
        if (c == '"') {
            // A quote that is never closed ends the scan.
            at = std::min(code.find('"', at + 1), code.size());
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after an escape, a width mark or a fill mark is taken literally and
            // skipped.
            ++at;
        } else if (c == '[') {
            const size_t close = std::min(code.find(']', at), code.size());
            const std::string_view inside = code.substr(at + 1, close - at - 1);
            // Elapsed-time brackets such as [h] or [ss] count as times; colours and conditions
            // such as [Red] or [>=100] are passed over.
            if (!inside.empty() && std::string_view("hms").find(static_cast<char>(std::tolower(inside[0]))) != std::string_view::npos)
                return true;
            at = close;
        } else if (std::string_view("ymdhs").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

Result<void> CellStyles::load(const std::string& bytes, const std::string& partName) {
    if (Result<void> loaded = loadXml(document_, bytes, partName); !loaded) return loaded;
    // The bytes are kept so that an unchanged part is written back exactly as read.
    read_ = bytes;
    pugi::xml_node sheet = document_.document_element();
    numberFormats_ = childNamed(sheet, "numFmts");
    cellFormats_ = childNamed(sheet, "cellXfs");
    // Without a single xf there is no format 0 for dateStyle to fall back on.
    if (!cellFormats_ || !childNamed(cellFormats_, "xf"))
        return workbookDamaged(QStringLiteral("%1 にセルの書式がありません").arg(QString::fromStdString(partName)));
    // Only element children are counted, so the count matches the indexes showsDates and dateStyle
    // reach by skipping non-element nodes.
    for (pugi::xml_node format = cellFormats_.first_child(); format; format = format.next_sibling())
        if (format.type() == pugi::node_element) ++formatCount_;
    return {};
}

void CellStyles::createDefault() {
    // read_ stays empty, so writer always serialises this document.
    document_.load_string(kDefaultStyles, pugi::parse_default | pugi::parse_declaration);
    cellFormats_ = childNamed(document_.document_element(), "cellXfs");
    // numberFormats_ stays null here; numberFormatId creates numFmts at the first date.
    formatCount_ = 1;
}

bool CellStyles::showsDates(int style) const {
    int index = 0;
    pugi::xml_node format = cellFormats_.first_child();
    for (; format; format = format.next_sibling())
        if (format.type() == pugi::node_element && index++ == style) break;
    const int id = format.attribute("numFmtId").as_int();
    if (isBuiltInDateFormat(id)) return true;
    for (pugi::xml_node custom = numberFormats_.first_child(); custom; custom = custom.next_sibling())
        if (custom.attribute("numFmtId").as_int(-1) == id) return isDateFormatCode(custom.attribute("formatCode").value());
    return false;
}

int CellStyles::numberFormatId(DateKind kind) {
    const std::string_view code = formatCode(kind);
    // Starting at 163, the first added id is 164; with existing ids 164 and 170, the new one is
    // 171.
    int highest = kFirstCustomFormat - 1;
    for (pugi::xml_node custom = numberFormats_.first_child(); custom; custom = custom.next_sibling()) {
        if (custom.attribute("formatCode").value() == code) return custom.attribute("numFmtId").as_int();
        highest = std::max(highest, custom.attribute("numFmtId").as_int());
    }
    // numFmts goes first in styleSheet, where the spreadsheet schema places it, ahead of fonts.
    if (!numberFormats_) numberFormats_ = prependElement(document_.document_element(), "numFmts");
    pugi::xml_node custom = appendElement(numberFormats_, "numFmt");
    custom.append_attribute("numFmtId") = highest + 1;
    custom.append_attribute("formatCode") = code.data();
    setNumber(numberFormats_, "count", std::distance(numberFormats_.children().begin(), numberFormats_.children().end()));
    return highest + 1;
}

int CellStyles::dateStyle(int style, DateKind kind) {
    // A style outside the formats that were read falls back to format 0.
    if (style < 0 || style >= formatCount_) style = 0;
    if (showsDates(style)) return style;
    // The new format's index is reserved as formatCount_ before the copy is made. With 5 formats,
    // style 2 as Date gets 5, asking again gives 5, and style 2 as DateTime then gets 6.
    const auto [entry, isNew] = added_.try_emplace({style, kind}, formatCount_);
    if (!isNew) return entry->second;

    int index = 0;
    pugi::xml_node original = cellFormats_.first_child();
    for (; original; original = original.next_sibling())
        if (original.type() == pugi::node_element && index++ == style) break;
    // The copy is appended last, so its index is the formatCount_ reserved above.
    pugi::xml_node copy = cellFormats_.append_copy(original);
    // Removing the attributes first leaves each one once, with numFmtId first.
    copy.remove_attribute("numFmtId");
    copy.remove_attribute("applyNumberFormat");
    copy.prepend_attribute("numFmtId") = numberFormatId(kind);
    copy.append_attribute("applyNumberFormat") = 1;
    setNumber(cellFormats_, "count", ++formatCount_);
    return entry->second;
}

PartWriter CellStyles::writer() {
    return [this](std::string& chunk) -> Result<bool> {
        // The whole part goes out as one chunk, built when the writer runs, so formats added
        // before then are included.
        chunk = changed() || read_.empty() ? xmlText(document_) : read_;
        return false;
    };
}

}  // namespace tolvik::xlbridge
