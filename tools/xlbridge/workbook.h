// An xlsx workbook as a package of parts: the workbook part with its sheet list and
// relationships, the content types, the shared strings and the cell formats. Every part the
// converter does not change is written back exactly as it was read.
#pragma once

#include "cell_styles.h"
#include "command_line.h"
#include "shared_strings.h"
#include "zip_package.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace tolvik::xlbridge {

// Stays where it was made: the parts' XML trees keep handles into one another.
class Workbook {
public:
    static Result<std::unique_ptr<Workbook>> open(const QString& path);
    // A workbook without sheets, which choosing a sheet fills.
    static std::unique_ptr<Workbook> create();

    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The part name of the worksheet chosen. A sheet name not in the workbook is added as a
    // new last sheet; a number past the last sheet adds sheets named "Sheet<number>" up to it.
    Result<std::string> worksheetPart(const SheetChoice& choice);

    Result<std::string> readPart(const std::string& name) const { return package_.read(name); }
    Result<ByteSource> streamPart(const std::string& name) const { return package_.stream(name); }
    // Replaces the part by what the writer makes while the workbook is saved, before the
    // shared strings and the formats, which the writer may add to.
    void writePart(const std::string& name, PartWriter writer) { package_.write(name, std::move(writer)); }

    SharedStrings& sharedStrings() { return strings_; }
    CellStyles& cellStyles() { return styles_; }

    // Writes the whole file to path (see ZipPackage::save). Formulas are marked for
    // recalculation on opening, since the cells they read may have changed, and the order of
    // calculation the file kept is dropped.
    Result<void> save(const QString& path);

private:
    struct SheetEntry {
        pugi::xml_node sheet;
        std::string relationshipType;
        std::string part;
    };

    explicit Workbook(ZipPackage package) : package_(std::move(package)) {}
    Result<void> load();
    Result<void> loadDocument(pugi::xml_document& document, const std::string& part);
    std::vector<SheetEntry> sheets() const;
    pugi::xml_node relationshipOfType(std::string_view typeSuffix) const;
    struct AddedPart {
        std::string part;
        std::string id;  // of its relationship from the workbook part
    };

    // Parts are named "sheet1.xml", "sheet2.xml" or "styles.xml", "styles2.xml": readers
    // look for the usual names.
    enum class Numbering { FromOne, FromTwo };

    // Adds a part beside the workbook part, named stem and the first free number, with its
    // relationship and content type; its content is the caller's to write.
    AddedPart addPart(const std::string& stem, Numbering numbering, const char* relationshipType,
                      const char* contentType);
    Result<std::string> addWorksheet(const QString& name);
    void dropCalculationChain();
    void markForRecalculation();

    ZipPackage package_;
    pugi::xml_document contentTypes_;
    std::string workbookPart_;
    pugi::xml_document workbook_;
    std::string relationshipsPart_;
    pugi::xml_document relationships_;
    SharedStrings strings_;
    std::string stringsPart_;  // empty while the workbook has no table of its own
    CellStyles styles_;
    std::string stylesPart_;  // empty while the workbook has no formats of its own
};

}  // namespace tolvik::xlbridge
