// The export run: checks, statement, preview, snapshot and CSV file.

#include "export_csv.h"

#include "export/csv_value_text.h"
#include "export/csv_writing.h"
#include "export/output_file.h"
#include "export/snapshot_rows.h"

#include "mdb/database.h"

#include "query/build_sql.h"
#include "query/check_conditions.h"
#include "query/output_item.h"

namespace tolvik::exporting {

QList<bool> quotedColumns(const QList<query::OutputLine>& outputs) {
    QList<bool> quoted;
    quoted.reserve(outputs.size());
    for (const query::OutputLine& line : outputs) {
        // A Sum over an Integer field is bare because it is an extended item; an Integer field
        // shown plainly is quoted; a line with no field type is bare.
        quoted.append(!query::isExtendedItem(line.text) && line.fieldType &&
                      Type_Cnvt(*line.fieldType) == 1);
    }
    return quoted;
}

namespace {

// CsvFile::open refuses a path that is one of these; the database is listed only while one is
// open.
QList<InputFile> inputFilesOf(const app::AppState& state) {
    QList<InputFile> inputs;
    if (state.Database) inputs.append({QStringLiteral("データベース"), state.Database->path()});
    inputs.append({QStringLiteral("条件ファイル"), state.RunConditionFile});
    inputs.append({QStringLiteral("設定ファイル"), state.SettingsFile});
    return inputs;
}

}  // namespace

ExportResult ExportCsv(const query::QuerySetup& setup, const QString& csvPath, app::AppState& state,
                       const Clock& clock, const ExportSeams& seams) {
    // A refused check stops the run before the state is changed or the statement built.
    const query::ConditionCheck check = query::checkConditions(setup);
    if (!check.passed()) {
        seams.checkFailure.show(*check.failure);
        return ExportResult::NotWritten;
    }
    // "行わない" leaves the run without a limit, whatever the settings held.
    state.MaxCount = check.maxCount.value_or(0);

    // The two ticks are kept in the state as 0 or 1 for the later steps to read.
    state.SqlDisp = setup.showSql ? 1 : 0;
    state.HeaderOn = setup.writeHeader ? 1 : 0;
    const QString sql = query::buildSql(setup, clock);

    // A cancel left from an earlier run must not stop this one.
    state.CancelReq = 0;
    // LastSql is stored before the preview's answer, so it holds the statement even when the
    // preview is cancelled.
    if (state.SqlDisp == 1) {
        state.LastSql = sql;
        if (seams.preview.show(sql) == PreviewAnswer::Cancel) return ExportResult::NotWritten;
    }

    // Every input is taken now, so changes made while the run reads and writes do not reach it.
    const RunInputs inputs{state.Database,
                           sql,
                           nowOn(clock),
                           csvPath,
                           quotedColumns(setup.outputs),
                           state.HeaderOn == 1,
                           state.MaxCount,
                           state.CsvCharset,
                           inputFilesOf(state)};
    return runExport(inputs, state.CancelReq, seams);
}

ExportResult runExport(const RunInputs& inputs, const CancelFlag& cancel, const ExportSeams& seams) {
    // A folder that is not there is told at once, not after a long statement has been read.
    if (const Result<void> folder = checkOutputFolder(inputs.csvPath); !folder) {
        // Nothing has been shown yet, so only the error is told; no progress window has to be
        // closed.
        seams.prompter.showError(csvNotOpened(folder.error()));
        return ExportResult::NotWritten;
    }
    seams.progress.openForReading();
    ExportResult result = ExportResult::NotWritten;
    // The lambda fills `result` by reference; the calling thread waits for the worker, so `result`
    // is set when it is returned.
    seams.worker.run([&] {
        Result<std::unique_ptr<ExportRows>> rows = openSnapshot(inputs.database, inputs.sql, inputs.now, cancel);
        if (rows) {
            result = writeCsv(**rows, inputs, cancel, seams);
            return;
        }
        seams.progress.close();
        // A failed open that the cancel caused is silent; any other failure is shown and the run
        // stays NotWritten.
        if (cancel == 1) {
            result = ExportResult::Cancelled;
            return;
        }
        seams.prompter.showError(rows.error());
    });
    return result;
}

}  // namespace tolvik::exporting
