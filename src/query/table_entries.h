#pragma once

// The entries of the main window's table list and the fields behind each.

#include "mdb/database.h"
#include "query/restore_setup.h"

#include "common/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvik::query {

// The entries of the main window's table list: the tables, then the stored queries marked
// " *", leaving out names that begin with "MSYS" in any case (the engine's own objects).
QStringList tableEntries(const db::Database& database);

// The fields of a table-list entry with their type codes, as choosing the entry lists them.
// A stored query that refers to the windows of a form is refused as the window refuses it.
Result<QList<FieldEntry>> fieldsOfEntry(const db::Database& database, const QString& entry);

}  // namespace tolvik::query
