#pragma once

// Opens the export's statement on the open database as a read-only snapshot.

#include "export/export_rows.h"

#include "app/app_state.h"
#include "common/clock.h"
#include "common/result.h"

#include <QString>

#include <memory>

namespace tolvik::exporting {

// Opens a statement on AppState's open database as a read-only snapshot, Date() and Now()
// standing for the clock's day; the engine's error (number and message) when it refuses the
// statement or no database is open. Reading the statement stops (3059) once AppState's
// CancelReq holds 1; `state` must outlive the rows.
Result<std::unique_ptr<ExportRows>> openSnapshot(const AppState& state, const QString& sql,
                                                 const Clock& clock);

}  // namespace tolvik::exporting
