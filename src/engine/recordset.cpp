// Opening a statement as a snapshot and moving through its rows.

#include "recordset.h"

#include "common/error_catalog.h"
#include "engine/binder.h"
#include "engine/crosstab.h"
#include "engine/database_catalog.h"
#include "engine/dates.h"
#include "engine/parser.h"
#include "engine/row_spool.h"
#include "engine/statement_rows.h"

namespace tolvik::db {

namespace {

// The statement to bind: a crosstab (TRANSFORM ... PIVOT) runs as the select of its rows.
Result<jet::Statement> parsedToRun(jet::Catalog& catalog, const QString& sql, const SnapshotOptions& options) {
    auto statement = jet::parse(sql);
    if (!statement.ok() || !statement->transform) return statement;
    auto rows = crosstabRowsSelect(QString(), sql, catalog, options);
    if (!rows.ok()) return rows.error();
    return jet::parse(*rows);
}

// The options with their moment fixed, so that a crosstab's headings and its rows, read by
// two statements, take Date() and Now() for the same moment.
SnapshotOptions atOneMoment(SnapshotOptions options) {
    if (!options.now) options.now = QDateTime::currentDateTime();
    return options;
}

Result<jet::BoundStatement> bound(jet::Catalog& catalog, const QString& sql, const SnapshotOptions& options) {
    auto statement = parsedToRun(catalog, sql, options);
    if (!statement.ok()) return statement.error();
    jet::BindOptions bindOptions;
    bindOptions.now = jet::toDays(*options.now);
    return jet::bind(*statement, catalog, bindOptions);
}

QList<FieldDef> fieldsOf(const jet::BoundStatement& b) {
    QList<FieldDef> out;
    for (const jet::ColumnDef& c : b.columns) out.append(FieldDef{c.name, c.type, 0});
    return out;
}

}  // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

Result<std::unique_ptr<Recordset>> Recordset::open(const Database& database, const QString& sql, const SnapshotOptions& options) {
    const SnapshotOptions fixed = atOneMoment(options);
    auto catalog = std::make_unique<DatabaseCatalog>(database, fixed);
    auto opened = open(*catalog, sql, fixed);
    if (!opened.ok()) return opened.error();
    opened.value()->ownCatalog_ = std::move(catalog);
    return opened;
}

Result<std::unique_ptr<Recordset>> Recordset::open(jet::Catalog& catalog, const QString& sql, const SnapshotOptions& given) {
    const SnapshotOptions options = atOneMoment(given);
    auto b = bound(catalog, sql, options);
    if (!b.ok()) return b.error();
    auto rows = sqlite::run(catalog, *b, options.cancel);
    if (!rows.ok()) return rows.error();
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->rows_ = std::move(rows.value());
    rs->spool_ = std::make_unique<RowSpool>();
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
        return {};
    }
    for (int i = 0; i < fields_.size(); ++i) row_[size_t(i)] = rows_->column(i, fields_[i].type);
    ++fetched_;
    eof_ = false;
    if (auto spooled = spool_->append(row_); !spooled.ok()) return fail(spooled.error());
    return {};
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

const QList<FieldDef>& Recordset::fields() const { return fields_; }

int Recordset::fieldIndex(QStringView name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (QStringView(fields_[i].name).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Recordset::eof() const { return eof_; }

const Value& Recordset::value(int field) const {
    static const Value null;
    if (eof_ || field < 0 || field >= int(row_.size())) return null;
    return row_[size_t(field)];
}

qint64 Recordset::recordCount() const { return fetched_; }

Result<void> Recordset::moveNext() {
    if (failure_) return *failure_;
    if (eof_ || !rows_) return noCurrentRecord();
    ++position_;
    if (replaying_) {
        if (position_ >= fetched_) {
            eof_ = true;
            return {};
        }
        return spool_->read(row_);
    }
    return fetch();
}

Result<void> Recordset::moveLast() {
    if (!rows_) return noCurrentRecord();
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
    std::fill(row_.begin(), row_.end(), Value{});
}

Result<QList<FieldDef>> describe(const Database& database, const QString& sql) {
    DatabaseCatalog catalog(database);
    return describe(catalog, sql);
}

Result<QList<FieldDef>> describe(jet::Catalog& catalog, const QString& sql) {
    auto statement = parsedToRun(catalog, sql, {});
    if (!statement.ok()) return statement.error();
    jet::BindOptions options;
    options.parametersAsNull = true;
    auto b = jet::bind(*statement, catalog, options);
    if (!b.ok()) return b.error();
    return fieldsOf(*b);
}

}  // namespace tolvik::db
