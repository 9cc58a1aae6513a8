// An xlsx workbook as a package of parts.
#include "workbook.h"

#include "converter_errors.h"
#include "xml_part.h"

#include <algorithm>

namespace tolvik::xlbridge {

namespace {

// Lookups elsewhere match only a relationship type's ending, such as "/worksheet"; the full URIs
// here are for relationships that addPart writes, and for the namespace that relationshipPrefix
// looks for or declares.
constexpr const char* kRelationshipNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kWorksheetContent = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kSharedStringsContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr const char* kStylesContent = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
// Both are fixed names at the package root and are read before anything else, since every other
// part is found through them.
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kPackageRelationshipsPart = "_rels/.rels";

// create writes these parts: content types with defaults for .rels and .xml files plus the
// workbook's override, a package relationship to xl/workbook.xml, a workbook with an empty sheets
// list, and an empty relationship list for it. Shared strings and styles are absent, so load
// builds them in memory and save adds their parts.
constexpr const char* kNewContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(</Types>)";
constexpr const char* kNewPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
constexpr const char* kNewWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets/></workbook>)";
constexpr const char* kNewWorkbookRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
// addWorksheet starts every new worksheet from this, with an empty sheetData and a dimension of
// A1.
constexpr const char* kNewWorksheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetData/></worksheet>)";

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// When there is no slash, rfind gives npos, and npos + 1 wraps to 0, giving "". So
// "xl/workbook.xml" gives "xl/", and "workbook.xml" or "" gives "".
std::string folderOf(const std::string& part) { return part.substr(0, part.rfind('/') + 1); }

// The part a relationship of source points to: its target taken from source's folder, or
// from the package's root when it starts with "/".
std::string resolvedPart(const std::string& source, std::string_view target) {
    // Example: source "xl/workbook.xml" with target "../media/a.png" gives "xl/../media/a.png".
    // The ".." pops "xl", so the result is "media/a.png".
    std::string path = target.starts_with('/') ? std::string(target.substr(1)) : folderOf(source) + std::string(target);
    std::vector<std::string> pieces;
    size_t at = 0;
    // The <= runs one more pass for the piece after the last slash. Empty pieces from "//" or a
    // trailing slash are skipped, and so is ".". A ".." with nothing left to pop is dropped, so
    // the result never starts above the package root.
    while (at <= path.size()) {
        const size_t slash = std::min(path.find('/', at), path.size());
        const std::string piece = path.substr(at, slash - at);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        at = slash + 1;
    }
    std::string resolved;
    // The pieces are joined with single slashes and no leading one, the form ZipPackage names
    // parts by.
    for (const std::string& piece : pieces) resolved += (resolved.empty() ? "" : "/") + piece;
    return resolved;
}

std::string relationshipsPartOf(const std::string& part) {
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    return folderOf(part) + "_rels/" + part.substr(part.rfind('/') + 1) + ".rels";
}

// The prefix the workbook part gives the relationships namespace, declaring one for it when
// it has none: "r", or "r1", "r2" ... when the part uses "r" for another namespace.
std::string relationshipPrefix(pugi::xml_node root) {
    // An existing declaration of the relationships namespace is reused whatever its prefix is, so
    // every r:id written matches the part's own declarations.
    for (pugi::xml_attribute attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && std::string_view(attribute.value()) == kRelationshipNamespace)
            return std::string(name.substr(6));
    }
    const auto declaration = [](const std::string& prefix) { return std::string("xmlns:").append(prefix); };
    std::string prefix = "r";
    // The loop tries "r", then "r1", "r2" and so on, until it finds a prefix that no xmlns
    // attribute on the root uses. The declaration it adds changes workbook_ itself, and save
    // writes that out.
    for (int number = 1; root.attribute(declaration(prefix).c_str()); ++number)
        prefix = std::string("r").append(std::to_string(number));
    root.append_attribute(declaration(prefix).c_str()) = kRelationshipNamespace;
    return prefix;
}

// Control characters and U+FFFE, U+FFFF are no text XML can carry.
bool isAllowedSheetName(const QString& name) {
    static const QString kForbidden = QStringLiteral(":\\/?*[]");
    // The 31 is counted in UTF-16 units of the QString, so a character outside the BMP counts as
    // two.
    if (name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return kForbidden.contains(c) || c.unicode() < 0x20 || c.unicode() >= 0xFFFE;
    });
}

}  // namespace

// Either failure is passed back: the zip not opening, or load finding a part missing or
// unreadable.
Result<std::unique_ptr<Workbook>> Workbook::open(const QString& path) {
    Result<ZipPackage> package = ZipPackage::open(path);
    if (!package) return package.error();
    std::unique_ptr<Workbook> workbook(new Workbook(std::move(*package)));
    if (Result<void> loaded = workbook->load(); !loaded) return loaded.error();
    return workbook;
}

std::unique_ptr<Workbook> Workbook::create() {
    ZipPackage package;
    package.write(kContentTypesPart, kNewContentTypes);
    package.write(kPackageRelationshipsPart, kNewPackageRelationships);
    package.write("xl/workbook.xml", kNewWorkbook);
    package.write("xl/_rels/workbook.xml.rels", kNewWorkbookRelationships);
    std::unique_ptr<Workbook> workbook(new Workbook(std::move(package)));
    // With no shared-strings or styles relationship in the template, load takes its createEmpty
    // and createDefault branches here.
    static_cast<void>(workbook->load());  // parts of our own, which always load
    return workbook;
}

Result<void> Workbook::loadDocument(pugi::xml_document& document, const std::string& part) {
    Result<std::string> bytes = package_.read(part);
    if (!bytes) return bytes.error();
    return loadXml(document, *bytes, part);
}

Result<void> Workbook::load() {
    // Content types load first because addPart and dropCalculationChain edit them. The package
    // relationships are only needed to find the workbook part.
    if (Result<void> loaded = loadDocument(contentTypes_, kContentTypesPart); !loaded) return loaded;
    pugi::xml_document packageRelationships;
    if (Result<void> loaded = loadDocument(packageRelationships, kPackageRelationshipsPart); !loaded) return loaded;
    // If several relationships end in "/officeDocument", the last one wins. An empty source
    // resolves the target from the package root.
    for (pugi::xml_node relationship : packageRelationships.document_element().children())
        if (endsWith(relationship.attribute("Type").value(), "/officeDocument"))
            workbookPart_ = resolvedPart("", relationship.attribute("Target").value());
    if (workbookPart_.empty()) return workbookDamaged(QStringLiteral("ブックの部分がありません"));
    if (Result<void> loaded = loadDocument(workbook_, workbookPart_); !loaded) return loaded;
    if (!childNamed(workbook_.document_element(), "sheets"))
        return workbookDamaged(QStringLiteral("シートの一覧がありません"));

    // A workbook part without its own relationships part gets an empty list, so
    // relationshipOfType, sheets and addPart always have a list to work on.
    relationshipsPart_ = relationshipsPartOf(workbookPart_);
    if (package_.contains(relationshipsPart_)) {
        if (Result<void> loaded = loadDocument(relationships_, relationshipsPart_); !loaded) return loaded;
    } else {
        relationships_.load_string(kNewWorkbookRelationships, pugi::parse_default | pugi::parse_declaration);
    }

    // Only the first relationship of each type is used. When there is none, stringsPart_ or
    // stylesPart_ stays empty, and save later adds the part and its relationship.
    if (pugi::xml_node strings = relationshipOfType("/sharedStrings")) {
        stringsPart_ = resolvedPart(workbookPart_, strings.attribute("Target").value());
        Result<std::string> bytes = package_.read(stringsPart_);
        if (!bytes) return bytes.error();
        if (Result<void> loaded = strings_.load(*bytes, stringsPart_); !loaded) return loaded;
    } else {
        strings_.createEmpty();
    }

    if (pugi::xml_node styles = relationshipOfType("/styles")) {
        stylesPart_ = resolvedPart(workbookPart_, styles.attribute("Target").value());
        Result<std::string> bytes = package_.read(stylesPart_);
        if (!bytes) return bytes.error();
        // The result of loading styles is the result of the whole load.
        return styles_.load(*bytes, stylesPart_);
    }
    styles_.createDefault();
    return {};
}

pugi::xml_node Workbook::relationshipOfType(std::string_view typeSuffix) const {
    // Returns the first relationship whose type ends with typeSuffix, or a null node that tests
    // false.
    for (pugi::xml_node relationship : relationships_.document_element().children())
        if (endsWith(relationship.attribute("Type").value(), typeSuffix)) return relationship;
    return {};
}

std::vector<Workbook::SheetEntry> Workbook::sheets() const {
    std::vector<SheetEntry> entries;
    for (pugi::xml_node sheet : childNamed(workbook_.document_element(), "sheets").children()) {
        // Text, comments and other non-element children of sheets are skipped.
        if (sheet.type() != pugi::node_element) continue;
        SheetEntry entry{sheet, {}, {}};
        const std::string_view id = attributeNamed(sheet, "id").value();
        // The sheet is matched to a relationship by its id attribute. With no match,
        // relationshipType and part stay empty, so worksheetPart's chosen refuses the sheet. With
        // several matches, the last one wins.
        for (pugi::xml_node relationship : relationships_.document_element().children()) {
            if (relationship.attribute("Id").value() != id) continue;
            entry.relationshipType = relationship.attribute("Type").value();
            entry.part = resolvedPart(workbookPart_, relationship.attribute("Target").value());
        }
        entries.push_back(entry);
    }
    return entries;
}

Workbook::AddedPart Workbook::addPart(const std::string& stem, Numbering numbering, const char* relationshipType,
                                      const char* contentType) {
    AddedPart added;
    // Candidate names are tried until one is not in the package. With FromTwo the first name is
    // bare, then 2 follows: "styles.xml", "styles2.xml". With FromOne the numbering starts at 1:
    // "worksheets/sheet1.xml", "worksheets/sheet2.xml".
    for (int number = 1; added.part.empty() || package_.contains(added.part); ++number) {
        const bool bare = number == 1 && numbering == Numbering::FromTwo;
        added.part = folderOf(workbookPart_) + stem + (bare ? "" : std::to_string(number)) + ".xml";
    }
    // The override's PartName is absolute, with a leading slash, while ZipPackage names have none.
    pugi::xml_node override = appendElement(contentTypes_.document_element(), "Override");
    override.append_attribute("PartName") = ("/" + added.part).c_str();
    override.append_attribute("ContentType") = contentType;

    const pugi::xml_node list = relationships_.document_element();
    // The id is the first "rId<n>" that no child of the list carries.
    for (int number = 1; added.id.empty() || list.find_child_by_attribute("Id", added.id.c_str()); ++number)
        added.id = "rId" + std::to_string(number);
    pugi::xml_node relationship = appendElement(list, "Relationship");
    relationship.append_attribute("Id") = added.id.c_str();
    relationship.append_attribute("Type") = relationshipType;
    // The target is relative to the workbook's folder: "xl/worksheets/sheet3.xml" becomes
    // "worksheets/sheet3.xml", which resolvedPart turns back into the same name.
    relationship.append_attribute("Target") = added.part.substr(folderOf(workbookPart_).size()).c_str();
    return added;
}

Result<std::string> Workbook::addWorksheet(const QString& name) {
    if (!isAllowedSheetName(name))
        return badSheetName(name);
    pugi::xml_node root = workbook_.document_element();
    // The prefix is taken before the sheet is appended, since relationshipPrefix may have to
    // declare it on the root first.
    const std::string prefix = relationshipPrefix(root);

    int highestId = 0;
    // The new sheetId is one above the highest present. With ids 1, 2 and 5 the new sheet gets 6,
    // and with no sheets it gets 1.
    for (const SheetEntry& entry : sheets()) highestId = std::max(highestId, entry.sheet.attribute("sheetId").as_int());
    const AddedPart added = addPart("worksheets/sheet", Numbering::FromOne, kWorksheetType, kWorksheetContent);
    package_.write(added.part, kNewWorksheet);
    pugi::xml_node sheet = appendElement(childNamed(root, "sheets"), "sheet");
    sheet.append_attribute("name") = name.toStdString().c_str();
    sheet.append_attribute("sheetId") = highestId + 1;
    sheet.append_attribute((prefix + ":id").c_str()) = added.id.c_str();
    return added.part;
}

Result<std::string> Workbook::worksheetPart(const SheetChoice& choice) {
    std::vector<SheetEntry> entries = sheets();
    const auto named = [&](const QString& name) {
        return std::find_if(entries.begin(), entries.end(), [&](const SheetEntry& entry) {
            return name.compare(QString::fromUtf8(entry.sheet.attribute("name").value()), Qt::CaseInsensitive) == 0;
        });
    };
    const auto chosen = [](const SheetEntry& entry) -> Result<std::string> {
        if (!endsWith(entry.relationshipType, "/worksheet"))
            return notAWorksheet(QString::fromUtf8(entry.sheet.attribute("name").value()));
        return entry.part;
    };
    // SheetNumber counts from 1. A number past the last sheet appends worksheets until it exists.
    // Each new one is named "Sheet<place>", or the next free number if that name is taken; names
    // are compared without case. Example: with two sheets and number 4, places 3 and 4 are added.
    // entries is re-read after each one, so the next name check sees it.
    if (const auto* number = std::get_if<SheetNumber>(&choice)) {
        for (int place = static_cast<int>(entries.size()) + 1; place <= number->value; ++place) {
            int suffix = place;
            while (named(QStringLiteral("Sheet%1").arg(suffix)) != entries.end()) ++suffix;
            if (Result<std::string> added = addWorksheet(QStringLiteral("Sheet%1").arg(suffix)); !added) return added;
            entries = sheets();
        }
        // A sheet whose relationship is not a worksheet, or that has no relationship, is refused
        // here rather than returned.
        return chosen(entries[static_cast<size_t>(number->value - 1)]);
    }
    const QString& name = std::get<QString>(choice);
    // A name that matches an existing sheet without regard to case returns that sheet. Any other
    // name creates a new worksheet under that name.
    if (const auto entry = named(name); entry != entries.end()) return chosen(*entry);
    return addWorksheet(name);
}

void Workbook::dropCalculationChain() {
    // The chain part, its relationship and its content-type override are removed together, so
    // nothing is left pointing at a part that is gone. The loop stops at the first override with
    // the matching name.
    pugi::xml_node chain = relationshipOfType("/calcChain");
    if (!chain) return;
    const std::string part = resolvedPart(workbookPart_, chain.attribute("Target").value());
    package_.remove(part);
    relationships_.document_element().remove_child(chain);
    const std::string partName = "/" + part;
    for (pugi::xml_node type : contentTypes_.document_element().children())
        if (partName == type.attribute("PartName").value()) {
            contentTypes_.document_element().remove_child(type);
            break;
        }
}

void Workbook::markForRecalculation() {
    pugi::xml_node root = workbook_.document_element();
    pugi::xml_node calculation = childNamed(root, "calcPr");
    if (!calculation) {
        // Its place in the workbook part is after the sheets and the names.
        pugi::xml_node after = childNamed(root, "sheets");
        // The later of these elements wins in this order, so calcPr lands after the last one
        // present, or straight after sheets.
        for (const char* earlier : {"functionGroups", "externalReferences", "definedNames"})
            if (pugi::xml_node found = childNamed(root, earlier)) after = found;
        calculation = insertElementAfter(root, "calcPr", after);
    }
    // An existing fullCalcOnLoad value is overwritten. Together with the dropped chain, this has
    // the formulas worked out again when the file opens.
    pugi::xml_attribute full = calculation.attribute("fullCalcOnLoad");
    if (!full) full = calculation.append_attribute("fullCalcOnLoad");
    full = "1";
}

Result<void> Workbook::save(const QString& path) {
    // Adding the shared-strings and styles parts edits contentTypes_ and relationships_, and so do
    // the two calls below. That is why those documents are turned to text only at the end.
    if (stringsPart_.empty())
        stringsPart_ = addPart("sharedStrings", Numbering::FromTwo, kSharedStringsType, kSharedStringsContent).part;
    package_.write(stringsPart_, strings_.writer());
    if (stylesPart_.empty()) stylesPart_ = addPart("styles", Numbering::FromTwo, kStylesType, kStylesContent).part;
    package_.write(stylesPart_, styles_.writer());
    dropCalculationChain();
    markForRecalculation();
    package_.write(workbookPart_, xmlText(workbook_));
    package_.write(relationshipsPart_, xmlText(relationships_));
    package_.write(kContentTypesPart, xmlText(contentTypes_));
    // Every change up to here lives only in package_; nothing reaches the disk before this call.
    return package_.save(path);
}

}  // namespace tolvik::xlbridge
