#pragma once

// Opening a database for tolvik-cli, with the password of a protected one from where a script
// can give it without showing it in the process list.

#include "common/result.h"
#include "mdb/database.h"

#include <QStringList>

#include <memory>

namespace tolvik::cli {

// Takes "--password-file FILE" out of `args` (any position) and the environment variable
// TOLVIK_DB_PASSWORD out of the environment, so that no program started later inherits it.
// False, with a message on standard error, when the option has no file.
bool takePasswordSources(QStringList& args);

// Takes every "--link-folder DIR" out of `args` (any position): folders a linked table's
// back-end is looked for in. False, with a message on standard error, when one has no folder.
bool takeLinkFolders(QStringList& args);

// Opens the database at `path`. A database protected by a password is opened with the first
// line of the password file, else the environment variable's value, else what the user types
// at a prompt without echo when standard input is a terminal; else it is refused (3031). A
// linked table's back-end is looked for in the folders taken, and one that needs a password
// its link does not keep is given one from the same places.
// Tables or queries of its catalog that could not be read are noted on standard error.
Result<std::shared_ptr<mdb::Database>> openDatabase(const QString& path);

}  // namespace tolvik::cli
