// One run of the converter: the CSV file's rows into the chosen sheet of the workbook.
#pragma once

#include "command_line.h"
#include "common/result.h"

#include <cstdint>

namespace tolvik::xlbridge {

struct ConversionOutcome {
    std::int64_t rowsWritten = 0;
    std::int64_t rowsLeftOut = 0;     // CSV lines past the maximum
    std::int64_t textsShortened = 0;  // values longer than a cell holds, written cut
};

// Writes the whole new workbook beside the old one and renames it over it only when every
// byte was written, so a failure leaves the workbook as it was. Refused before anything is
// read: a target that is not .xlsx (.xls, the old binary format, included), a workbook that
// another program has open (its lock file stands beside it), or one that is read-only.
// Memory stays bounded whatever the size of the CSV file and of the sheet: the CSV file's
// lines are read twice, once for the block's size and once as the sheet's part is written,
// and the old sheet is read as a stream while the new one is written.
Result<ConversionOutcome> convert(const ConversionRequest& request);

}  // namespace tolvik::xlbridge
