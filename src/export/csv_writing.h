#pragma once

// The second half of an export run: the opened statement written to the CSV file.

#include "export/export_rows.h"
#include "export/export_seams.h"
#include "export/run_inputs.h"

#include "common/cancel_flag.h"

namespace tolvik::exporting {

// The second half of a run, from the opened statement on, on the thread that opened it:
// count, progress, file, header, rows, close. The file is created only when the statement
// gave records. `cancel`, cleared by the caller before the statement was opened, stops the
// run wherever it is seen: while the rows are counted nothing is written; later the lines
// written so far replace the file.
ExportResult writeCsv(ExportRows& rows, const RunInputs& inputs, const CancelFlag& cancel,
                      const ExportSeams& seams);

// What the user is told when the CSV file cannot be opened, `reason` after the run's message.
Error csvNotOpened(const Error& reason);

}  // namespace tolvik::exporting
