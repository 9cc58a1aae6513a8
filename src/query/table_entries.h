#pragma once

// The entries of the main window's table list and the fields behind each.

#include "mdb/database.h"
#include "query/restore_setup.h"

#include "common/cancel_flag.h"
#include "common/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvik::query {

// The entries of the main window's table list: the tables, then the stored queries marked
// " *", leaving out the engine's own objects (flagged so in the catalog, or named "MSYS..." in
// any case).
QStringList tableEntries(const mdb::Database& database);

// What the user is told when the database's catalog had tables or queries that could not be
// read and are missing from the list; empty when it had none.
QString unreadableEntriesNote(const mdb::Database& database);

// The fields of a table-list entry with their type codes, as choosing the entry lists them.
// A stored query that refers to the windows of a form is refused as the window refuses it.
// A crosstab whose headings are its columns reads them; `cancel` stops that read (3059).
Result<QList<FieldEntry>> fieldsOfEntry(const mdb::Database& database, const QString& entry,
                                        const CancelFlag* cancel = nullptr);

// A saved set-up laid out on the fields of the entry it names, as the main window shows it
// after a load and tolvik-cli run runs it. Nothing when it names no entry, or one the database
// lacks (the window then stays as it was); the refusal of fieldsOfEntry() when the entry's
// fields cannot be listed.
Result<std::optional<RestoredSetup>> loadSavedSetup(const mdb::Database& database, const SavedSetup& saved);

}  // namespace tolvik::query
