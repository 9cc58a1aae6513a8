#pragma once

// A linked table's catalog row: where the table lives and how it is reached.

#include "common/password.h"

#include <QString>

namespace tolvik::mdb {

// A table of the catalog that lives in another database: an Access database file (a back-end)
// or an ODBC data source. The connect string may hold the source's password; it stays here and
// is never part of a message.
class TableLink {
public:
    enum class Kind { Access, Odbc };

    TableLink(Kind kind, QString database, QString foreignName, QString connect);

    Kind kind() const { return kind_; }
    // The back-end's path as the catalog keeps it, in Windows form (Z:\dir\be.accdb,
    // \\server\share\be.mdb); empty for an ODBC link.
    const QString& database() const { return database_; }
    // The table's name in the back-end.
    const QString& foreignName() const { return foreignName_; }
    // What a message may name: an ODBC link's data source (its DSN, else its connect string
    // without the password), an Access link's back-end path.
    QString source() const;
    // The password the link keeps for its back-end (PWD=); empty when it keeps none.
    Password password() const;

private:
    QString value(QStringView key) const;

    Kind kind_;
    QString database_;
    QString foreignName_;
    Password connect_;
};

}  // namespace tolvik::mdb
