// Opening a statement as a snapshot and moving through its rows.

#include "recordset.h"

#include "common/error_catalog.h"
#include "engine/bind/binder.h"
#include "engine/results/crosstab.h"
#include "engine/results/database_catalog.h"
#include "engine/run/row_spool.h"
#include "engine/run/statement_rows.h"
#include "engine/run/table_scan.h"
#include "engine/syntax/parser.h"
#include "engine/values/dates.h"

namespace tolvik::engine {

namespace {

// The statement to bind: a crosstab (TRANSFORM ... PIVOT) runs as the select of its rows.
Result<Statement> parsedToRun(Catalog& catalog, const QString& sql, const SnapshotOptions& options) {
    auto statement = parse(sql);
    if (!statement.ok() || !statement->transform) return statement;
    auto rows = crosstabRowsSelect(QString(), sql, catalog, options);
    if (!rows.ok()) return rows.error();
    return parse(*rows);
}

// The options with their moment fixed, so that a crosstab's headings and its rows, read by
// two statements, take Date() and Now() for the same moment.
SnapshotOptions atOneMoment(SnapshotOptions options) {
    if (!options.now) options.now = QDateTime::currentDateTime();
    return options;
}

Result<BoundStatement> bound(Catalog& catalog, const Statement& statement, const SnapshotOptions& options) {
    BindOptions bindOptions;
    bindOptions.now = toDays(*options.now);
    return bind(statement, catalog, bindOptions);
}

// The rows of a bound statement: a plain select list over one table straight from the table,
// anything else through SQLite.
Result<std::unique_ptr<ResultRows>> rowsOf(Catalog& catalog, const Statement& statement,
                                           const BoundStatement& b, const CancelFlag* cancel) {
    if (auto columns = plainTableColumns(statement, b)) {
        auto scan = TableScan::open(catalog, b.tables[0].name, std::move(*columns), cancel);
        if (!scan.ok()) return scan.error();
        return std::unique_ptr<ResultRows>(std::move(*scan));
    }
    return run(catalog, b, cancel);
}

QList<mdb::FieldDef> fieldsOf(const BoundStatement& b) {
    QList<mdb::FieldDef> out;
    for (const ColumnDef& c : b.columns) out.append(mdb::FieldDef{c.name, c.type, 0});
    return out;
}

}  // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

Result<std::unique_ptr<Recordset>> Recordset::open(const mdb::Database& database, const QString& sql, const SnapshotOptions& options) {
    const SnapshotOptions fixed = atOneMoment(options);
    auto catalog = std::make_unique<DatabaseCatalog>(database, fixed);
    auto opened = open(*catalog, sql, fixed);
    if (!opened.ok()) return opened.error();
    opened.value()->ownCatalog_ = std::move(catalog);
    return opened;
}

Result<std::unique_ptr<Recordset>> Recordset::open(Catalog& catalog, const QString& sql, const SnapshotOptions& given) {
    const SnapshotOptions options = atOneMoment(given);
    auto statement = parsedToRun(catalog, sql, options);
    if (!statement.ok()) return statement.error();
    auto b = bound(catalog, *statement, options);
    if (!b.ok()) return b.error();
    auto rows = rowsOf(catalog, *statement, *b, options.cancel);
    if (!rows.ok()) return rows.error();
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->rows_ = std::move(rows.value());
    rs->reread_ = rs->rows_->canRestart();
    rs->keep_ = !rs->reread_ && !options.forwardOnly;
    if (rs->keep_) rs->spool_ = std::make_unique<RowSpool>();
    rs->fields_ = fieldsOf(*b);
    rs->row_.resize(size_t(rs->fields_.size()));
    auto first = rs->fetch();
    if (!first.ok()) return first.error();
    return rs;
}

// Reads the next row of the statement into row_ and the spool. At the end row_ keeps the last
// row, which MoveLast makes current.
Result<void> Recordset::fetch() {
    if (failure_) return *failure_;
    auto more = rows_->step();
    if (!more.ok()) return fail(more.error());
    if (!*more) {
        exhausted_ = true;
        eof_ = true;
        sourceAt_ = fetched_;
        return {};
    }
    takeRow(true);
    ++fetched_;
    ++sourceAt_;
    eof_ = false;
    if (!keep_) return {};
    if (auto spooled = spool_->append(row_); !spooled.ok()) return fail(spooled.error());
    return {};
}

void Recordset::readRow() {
    for (int i = 0; i < fields_.size(); ++i) row_[size_t(i)] = rows_->column(i, fields_[i].type);
}

// Makes the statement's current row the recordset's: copied when the statement is to move on
// while the row stays current, else read where the statement holds it, if it does.
void Recordset::takeRow(bool copy) {
    held_ = !copy && !fields_.isEmpty() && rows_->heldColumn(0) != nullptr;
    if (!held_) return readRow();
    // Every value is decoded at the move all the same, so that a damaged one is met there.
    for (int i = 1; i < fields_.size(); ++i) rows_->heldColumn(i);
}

// Brings rows that are read again to `row`, from the start when it lies behind, and makes it
// current: false when the result has fewer rows.
Result<bool> Recordset::seek(qint64 row, bool copy) {
    if (failure_) return *failure_;
    if (exhausted_ && row >= fetched_) return false;
    if (row < sourceAt_) {
        if (auto restarted = rows_->restart(); !restarted.ok()) return fail(restarted.error());
        sourceAt_ = -1;
    }
    while (sourceAt_ < row) {
        auto more = rows_->step();
        if (!more.ok()) return fail(more.error());
        if (!*more) {
            exhausted_ = true;
            fetched_ = sourceAt_ + 1;
            sourceAt_ = fetched_;
            return false;
        }
        ++sourceAt_;
    }
    takeRow(copy);
    fetched_ = std::max(fetched_, row + 1);
    return true;
}

// A statement stepped again after an error starts its rows over, and a spool that missed a row
// would replay the wrong ones: the first error is the answer to every later move.
Error Recordset::fail(Error error) {
    failure_ = error;
    eof_ = true;
    return error;
}

Result<void> Recordset::drain() {
    while (!exhausted_) {
        auto r = fetch();
        if (!r.ok()) return r;
    }
    return {};
}

const QList<mdb::FieldDef>& Recordset::fields() const { return fields_; }

int Recordset::fieldIndex(QStringView name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (QStringView(fields_[i].name).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Recordset::eof() const { return eof_; }

const mdb::Value& Recordset::value(int field) const {
    static const mdb::Value null;
    if (eof_ || field < 0 || field >= int(row_.size())) return null;
    if (held_) return *rows_->heldColumn(field);
    return row_[size_t(field)];
}

qint64 Recordset::recordCount() const { return fetched_; }

Result<void> Recordset::moveNext() {
    if (failure_) return *failure_;
    if (eof_ || !rows_) return noCurrentRecord();
    ++position_;
    if (reread_) {
        auto found = seek(position_, false);
        if (!found.ok()) return found.error();
        eof_ = !*found;
        return {};
    }
    if (replaying_) {
        if (position_ >= fetched_) {
            eof_ = true;
            return {};
        }
        return spool_->read(row_);
    }
    return fetch();
}

Result<qint64> Recordset::count() {
    if (!rows_) return noCurrentRecord();
    if (!reread_) {
        if (auto r = drain(); !r.ok()) return r.error();
        if (fetched_ == 0) return qint64(0);
        if (auto r = moveLast(); !r.ok()) return r.error();
        return fetched_;
    }
    if (failure_) return *failure_;
    // The current row's values are kept in row_; the source goes on to the end without
    // decoding any, and comes back from the start at the next move.
    if (held_ && !eof_) takeRow(true);
    while (!exhausted_) {
        auto more = rows_->step();
        if (!more.ok()) return fail(more.error());
        if (*more) {
            ++sourceAt_;
            continue;
        }
        exhausted_ = true;
        fetched_ = sourceAt_ + 1;
        sourceAt_ = fetched_;
    }
    return fetched_;
}

Result<void> Recordset::moveLast() {
    if (!rows_) return noCurrentRecord();
    if (reread_) {
        // Every value on the way is read, so that a damaged one is met here, as when rows are kept.
        qint64 holding = eof_ ? -1 : position_;
        while (!exhausted_) {
            auto found = seek(sourceAt_ + 1, true);
            if (!found.ok()) return found.error();
            if (*found) holding = sourceAt_;
        }
        if (fetched_ == 0) return noCurrentRecord();
        if (holding != fetched_ - 1) {
            auto found = seek(fetched_ - 1, true);
            if (!found.ok()) return found.error();
        }
        position_ = fetched_ - 1;
        eof_ = false;
        return {};
    }
    if (replaying_) {
        while (position_ < fetched_ - 1) {
            ++position_;
            auto r = spool_->read(row_);
            if (!r.ok()) return r;
        }
    } else {
        auto r = drain();
        if (!r.ok()) return r;
        // Every row is in the spool now; from here on rows come from there.
        replaying_ = true;
    }
    if (fetched_ == 0) return noCurrentRecord();
    position_ = fetched_ - 1;
    eof_ = false;
    return {};
}

Result<void> Recordset::moveFirst() {
    if (!rows_) return noCurrentRecord();
    if (reread_) {
        auto found = seek(0, false);
        if (!found.ok()) return found.error();
        eof_ = !*found;
        if (eof_) return noCurrentRecord();
        position_ = 0;
        return {};
    }
    // Rows that were not kept cannot be gone back to; the first row is still there until a move.
    if (!keep_) {
        if (position_ == 0 && !replaying_ && fetched_ > 0) return {};
        return noCurrentRecord();
    }
    auto r = drain();
    if (!r.ok()) return r;
    if (fetched_ == 0) return noCurrentRecord();
    if (!(r = spool_->rewind()).ok()) return r;
    replaying_ = true;
    position_ = 0;
    eof_ = false;
    return spool_->read(row_);
}

void Recordset::close() {
    rows_.reset();
    spool_.reset();
    eof_ = true;
    held_ = false;
    std::fill(row_.begin(), row_.end(), mdb::Value{});
}

Result<QList<mdb::FieldDef>> describe(const mdb::Database& database, const QString& sql,
                                      const SnapshotOptions& options) {
    const SnapshotOptions fixed = atOneMoment(options);
    DatabaseCatalog catalog(database, fixed);
    return describe(catalog, sql, fixed);
}

Result<QList<mdb::FieldDef>> describe(Catalog& catalog, const QString& sql, const SnapshotOptions& options) {
    auto statement = parsedToRun(catalog, sql, atOneMoment(options));
    if (!statement.ok()) return statement.error();
    BindOptions bindOptions;
    bindOptions.parametersAsNull = true;
    auto b = bind(*statement, catalog, bindOptions);
    if (!b.ok()) return b.error();
    return fieldsOf(*b);
}

}  // namespace tolvik::engine
