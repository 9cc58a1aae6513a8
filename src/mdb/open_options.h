#pragma once

// What a caller chooses when it opens a database.

#include "common/password.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolvik::mdb {

struct OpenOptions {
    // Jet 3 files store text in a code page rather than in Unicode. The header names it in
    // most files; this one is used when it does not. Any name iconv knows.
    QByteArray fallbackCodePage = "CP932";
    // The database password, for a file protected by one; empty for none.
    Password password;
    // Folders a linked table's back-end is looked for in, after the path its link keeps and the
    // database's own folder.
    QStringList linkFolders;
    // Asked for the password of a back-end (its path) that needs one its link does not keep;
    // nothing, or no one to ask, leaves the back-end refused (3031).
    std::function<std::optional<Password>(const QString& path)> backEndPassword;
    // How many links were followed to reach this database: a back-end whose tables are links
    // again is followed only so far, so that links in a circle end.
    int linkDepth = 0;
};

}  // namespace tolvik::mdb
