#pragma once

// A Jet SQL statement's result as a read-only snapshot, what OpenRecordset gives.

#include "common/result.h"
#include "engine/results/snapshot_options.h"
#include "mdb/database.h"
#include "mdb/value.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tolvik::engine {

class Catalog;
class ResultRows;
class RowSpool;

// The result of a Jet SQL SELECT (or UNION) as a read-only snapshot: what
// OpenRecordset(sql, dbOpenSnapshot) gives. It is fixed when opened: rows are read once, in
// order, and kept in a spool (memory, then a temporary file) so that MoveFirst after MoveLast
// gives the same rows again without running the statement twice. A plain select list over one
// table is read straight from the table, which is read again rather than kept.
class Recordset {
public:
    // The database must outlive the recordset. Errors carry the engine's numbers: 3061 too few
    // parameters, 3075 syntax error in an expression, 3078 no such table or query, ...
    static Result<std::unique_ptr<Recordset>> open(const mdb::Database& database, const QString& sql,
                                                   const SnapshotOptions& options = {});
    static Result<std::unique_ptr<Recordset>> open(Catalog& catalog, const QString& sql,
                                                   const SnapshotOptions& options = {});
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Fields: the name and type code of every result column, in order. A Max of a date column
    // is a date, a Count a Long.
    const QList<mdb::FieldDef>& fields() const;
    // The position of a field by name (without regard to case), or -1.
    int fieldIndex(QStringView name) const;

    // True past the last row, and at once for an empty result.
    bool eof() const;
    // The current row's value of a field; Null past the last row.
    const mdb::Value& value(int field) const;

    // The rows visited so far; after MoveLast, the number of rows of the result.
    qint64 recordCount() const;

    // 3021 (no current record) when there is no row to move to. After an error while the rows
    // are read (3343 for a damaged table), every move gives that error and eof() is true.
    Result<void> moveNext();
    Result<void> moveFirst();
    Result<void> moveLast();
    // The number of rows of the result, as after MoveLast. Rows that are read again rather
    // than kept are counted by a pass that decodes no value, so a damaged value is met only when
    // its row is read, and the current row stays; others are read to their end as MoveLast does.
    Result<qint64> count();

    // Releases the statement and the spool; the recordset is at its end afterwards.
    void close();

private:
    Recordset();
    Result<void> fetch();
    Result<void> drain();
    void readRow();
    void takeRow(bool copy);
    Result<bool> seek(qint64 row, bool copy);
    Error fail(Error error);

    std::unique_ptr<Catalog> ownCatalog_;
    std::unique_ptr<ResultRows> rows_;
    std::unique_ptr<RowSpool> spool_;
    QList<mdb::FieldDef> fields_;
    std::vector<mdb::Value> row_;
    qint64 fetched_ = 0;     // rows read from the statement so far
    bool reread_ = false;    // rows are read again from the start instead of kept
    bool keep_ = true;       // rows go to the spool
    qint64 sourceAt_ = -1;   // the row rows_ is on, when reread_
    qint64 position_ = 0;    // the current row
    bool exhausted_ = false; // the statement has given its last row
    bool replaying_ = false; // rows come from the spool
    bool held_ = false;      // the current row is read where rows_ holds it, not from row_
    bool eof_ = true;
    std::optional<Error> failure_;  // the read error that ended the rows
};

// The result columns of a statement (QueryDef.Fields) without running it. A crosstab whose
// PIVOT lists no headings has a column per heading its rows hold, so those are read, with
// `options`: the moment its dates stand for and the request to stop.
Result<QList<mdb::FieldDef>> describe(const mdb::Database& database, const QString& sql,
                                      const SnapshotOptions& options = {});
Result<QList<mdb::FieldDef>> describe(Catalog& catalog, const QString& sql, const SnapshotOptions& options = {});

}  // namespace tolvik::engine
