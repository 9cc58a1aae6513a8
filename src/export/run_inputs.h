#pragma once

// Everything one export run needs, taken when it starts.

#include "app/app_state.h"
#include "export/output_file.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace tolvik::mdb {
class Database;
}  // namespace tolvik::mdb

namespace tolvik::exporting {

// What a run reads and writes, taken from the window and the state when it starts. Nothing
// of the run reads AppState afterwards, so what the user changes meanwhile cannot change the
// file, and the run keeps its database open even when the connection lets it go.
struct RunInputs {
    std::shared_ptr<mdb::Database> database;
    QString sql;
    // Date() and Now() in the statement.
    QDateTime now;
    QString csvPath;
    // For each output line in order, whether its values go between double quotes.
    QList<bool> quoted;
    bool writeHeader = false;
    int32_t maxCount = 0;  // 0: no limit
    app::CsvEncoding encoding = app::CsvEncoding::ShiftJis;
    // The files the run reads (the database, the settings file, the condition file being
    // run), which the CSV file may be none of.
    QList<InputFile> inputFiles;
};

}  // namespace tolvik::exporting
