#pragma once

// Opens the export's statement on the open database as a read-only snapshot.

#include "export/export_rows.h"

#include "common/cancel_flag.h"
#include "common/result.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace tolvik::mdb {
class Database;
}  // namespace tolvik::mdb

namespace tolvik::exporting {

// Opens a statement on a database as a read-only snapshot, Date() and Now() standing for
// `now`; the engine's error (number and message) when it refuses the statement or no
// database is given. The rows hold the database open until they are let go. Reading the
// statement stops (3059) once `cancel` holds 1; `cancel` must outlive the rows.
Result<std::unique_ptr<ExportRows>> openSnapshot(const std::shared_ptr<mdb::Database>& database,
                                                 const QString& sql, const QDateTime& now,
                                                 const CancelFlag& cancel);

}  // namespace tolvik::exporting
