// The workbook's cell formats, as far as dates need them: a cell that receives a date gets a
// format showing it as one.
#pragma once

#include "cell_value.h"
#include "common/result.h"
#include "zip_package.h"

#include <pugixml.hpp>

#include <map>
#include <string>
#include <utility>

namespace tolvik::xlbridge {

class CellStyles {
public:
    Result<void> load(const std::string& bytes, const std::string& partName);
    // The formats of a new workbook: the default one alone.
    void createDefault();

    // The cell format for a date put into a cell of format style: style itself when it
    // already shows dates or times (a template's own date layout stays), otherwise a copy
    // of it (font, fill, borders kept) with a date format of the kind.
    int dateStyle(int style, DateKind kind);

    // The part's text, made while the archive is written, after the cells that may add
    // formats: the text read when nothing was added.
    PartWriter writer();

private:
    bool changed() const { return !added_.empty(); }
    bool showsDates(int style) const;
    int numberFormatId(DateKind kind);

    std::string read_;  // the part as the workbook had it
    pugi::xml_document document_;
    pugi::xml_node cellFormats_;
    pugi::xml_node numberFormats_;
    int formatCount_ = 0;
    std::map<std::pair<int, DateKind>, int> added_;
};

}  // namespace tolvik::xlbridge
