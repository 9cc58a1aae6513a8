#pragma once

// An Access database (.mdb, .mde, .accdb) opened read-only: its tables, queries and fields.

#include "common/result.h"
#include "mdb/field_def.h"
#include "mdb/open_options.h"
#include "mdb/table_link.h"
#include "mdb/value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace tolvik::mdb {

class AccessFile;
class TableReader;
struct ShownColumns;

// Whether a table or query name is one of the engine's own (it begins with "MSYS" in any case):
// the program lists only the others.
inline bool isSystemObjectName(const QString& name) {
    return name.startsWith(QLatin1String("MSYS"), Qt::CaseInsensitive);
}

// An Access database (.mdb, .mde, .accdb) opened read-only. Nothing here can change the file.
// Names of tables and queries compare as the engine compares them: without regard to case.
class Database {
public:
    // Refuses what it cannot read safely: a missing file (3024), a folder (3044), an
    // unreadable file (3051), a file that is not a database or is damaged (3343), a database
    // protected by a password that `options` does not hold, or encrypted by other means (3031,
    // and nothing past the header is read).
    static Result<std::shared_ptr<Database>> open(const QString& path,
                                                  const OpenOptions& options = {});
    // Whether the file at `path` is a database that opens with its password, so that asking
    // the user for it can help after a 3031.
    static bool opensWithPassword(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const;

    // Tables in catalog order, the engine's system tables (MSys...) included; hiding them is
    // the callers' choice. Position i is TableDefs(i).
    const QStringList& tableNames() const;
    // Stored queries in catalog order.
    const QStringList& queryNames() const;
    // Tables and queries of the catalog that could not be read (no usable name) and are in
    // neither list; the user is told, since what they look for may be among them.
    int unreadableCatalogEntries() const;
    // Position in tableNames() / queryNames(), or -1.
    qsizetype tableIndex(QStringView name) const;
    qsizetype queryIndex(QStringView name) const;
    // Whether table `index` is one the engine keeps for itself: flagged so in the catalog, or
    // named "MSys...".
    bool isSystemTable(qsizetype index) const;
    // Where table `index` lives when it is a link to another database; nothing for a table of
    // this file.
    const std::optional<TableLink>& link(qsizetype index) const;

    // The fields of a table in column order, with the engine's type codes; 3078 when there is
    // no such table. A linked table's are read from its back-end (see openTable()).
    Result<QList<FieldDef>> fields(const QString& table) const;

    // A forward-only reader over the rows of a table. Any number may be open at once, also
    // on the same table; each keeps the file open for as long as it lives. A linked table is
    // read from its back-end, opened read-only once and kept while this database is open:
    // 3044 naming the kept path when no place holds it (see findBackEnd()), 3151 naming the
    // data source for an ODBC link.
    Result<std::unique_ptr<TableReader>> openTable(const QString& table) const;

    // Adds a folder to those back-ends are looked for in, for the links not yet followed.
    void addLinkFolder(const QString& folder);

    // The code page Jet 3 text is read in (the header's, else the fallback); empty for the
    // Unicode formats.
    QByteArray textCodePage() const;
    // The sort order the database was made with, as its header gives it (1033 General, 1041
    // Japanese, ...): the order its text compares in.
    uint16_t sortOrder() const;

    // What a layer above keeps for as long as this database is open, such as the engine's
    // rebuilt stored queries: one T per database, made by T's default constructor on first use
    // and shared by every thread that reads the database, so T guards its own contents.
    template <class T>
    T& kept() const {
        return *static_cast<T*>(keptOf(typeid(T), [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
    }

private:
    struct Kept;

    struct BackEnds;

    Database(std::shared_ptr<AccessFile> file, OpenOptions options);
    void* keptOf(std::type_index type, std::shared_ptr<void> (*make)()) const;
    // The database a link leads to, opened on first use.
    Result<std::shared_ptr<Database>> backEnd(const TableLink& link) const;
    // The fields table `index` of this file shows of its stored `fields`: a multi-valued or
    // attachment column as Memo text (its texts read when `withTexts`), a version history left
    // out as Access leaves it out.
    Result<ShownColumns> shownColumns(qsizetype index, QList<FieldDef> fields, bool withTexts) const;

    std::shared_ptr<AccessFile> file_;
    std::unique_ptr<Kept> kept_;
    std::unique_ptr<BackEnds> backEnds_;
};

}  // namespace tolvik::mdb
