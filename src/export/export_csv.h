#pragma once

// The export run behind the main window's run buttons (ExportCsv).

#include "export/export_seams.h"
#include "export/run_inputs.h"

#include "app/app_state.h"
#include "common/clock.h"
#include "query/query_setup.h"

#include <QList>
#include <QString>

namespace tolvik::exporting {

// The export run behind the main window's three run buttons, in this order: the condition
// checks (a refusal goes to the status line), the statement, the preview when "ＳＱＬ表示" is
// ticked, the statement opened as a snapshot on AppState's Database, then writeCsv(). The
// CSV file is touched only once the statement has given records, and replaced only when the
// run ends well (see OutputFile).
//
// Once the preview has let it go on, the run takes its inputs from the set-up and the state
// and runs them with runExport(): nothing the user changes afterwards alters it.
//
// To cancel, set AppState's CancelReq to 1, from any thread or a signal handler: the run
// clears it when it starts and stops within a tenth of a second wherever it is. While the
// statement is read and its rows counted it answers Cancelled with no file touched; while
// rows are written, Cancelled with the file replaced by the lines written so far.
ExportResult ExportCsv(const query::QuerySetup& setup, const QString& csvPath, app::AppState& state,
                       const Clock& clock, const ExportSeams& seams);

// The run proper, reading and writing on the seams' worker: the progress window shown for
// the read, the statement opened, then writeCsv(). The calling thread waits for the worker.
ExportResult runExport(const RunInputs& inputs, const CancelFlag& cancel, const ExportSeams& seams);

// For each output line, whether its values go between double quotes: a plain item of a type
// that Type_Cnvt quotes. Extended (aggregated) items and lines of unknown type are bare.
QList<bool> quotedColumns(const QList<query::OutputLine>& outputs);

}  // namespace tolvik::exporting
