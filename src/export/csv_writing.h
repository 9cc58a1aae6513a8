#pragma once

// The second half of an export run: the opened statement written to the CSV file.

#include "export/export_rows.h"
#include "export/export_seams.h"

#include <QList>
#include <QString>

namespace tolvik::exporting {

// The second half of a run, from the opened statement on: count, progress, file, header,
// rows, close. quoted holds, for each output line in order, whether its values go between
// double quotes. The file is created only when the statement gave records. AppState's
// CancelReq, cleared by the caller before the statement was opened, stops the run wherever
// it is seen: while the rows are counted nothing is written; later the lines written so far
// replace the file.
ExportResult writeCsv(ExportRows& rows, const QList<bool>& quoted, const QString& csvPath,
                      AppState& state, const ExportSeams& seams);

}  // namespace tolvik::exporting
