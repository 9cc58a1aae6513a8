// The engine's snapshot read as the export's rows.

#include "snapshot_rows.h"

#include "common/error_catalog.h"
#include "engine/results/recordset.h"

namespace tolvik::exporting {

namespace {

// The engine's recordset as the export reads it.
class SnapshotRows final : public ExportRows {
public:
    SnapshotRows(std::shared_ptr<mdb::Database> database, std::unique_ptr<engine::Recordset> recordset)
        : database_(std::move(database)), recordset_(std::move(recordset)) {}

    // Only the count is needed before the rows are written from the first one.
    Result<void> moveLast() override {
        const Result<qint64> counted = recordset_->count();
        if (!counted) return counted.error();
        return {};
    }
    int64_t recordCount() const override { return recordset_->recordCount(); }
    Result<void> moveFirst() override { return recordset_->moveFirst(); }
    bool eof() const override { return recordset_->eof(); }
    Result<void> moveNext() override { return recordset_->moveNext(); }
    int fieldCount() const override { return static_cast<int>(recordset_->fields().size()); }
    // The position must lie below fieldCount(), since the field list is indexed without a check.
    QString fieldName(int position) const override { return recordset_->fields()[position].name; }
    const mdb::Value& value(int position) override { return recordset_->value(position); }
    void close() override { recordset_->close(); }

private:
    // Unused by the moves; held so that the database stays open as long as the recordset reads
    // from it.
    std::shared_ptr<mdb::Database> database_;
    std::unique_ptr<engine::Recordset> recordset_;
};

}  // namespace

Result<std::unique_ptr<ExportRows>> openSnapshot(const std::shared_ptr<mdb::Database>& database,
                                                 const QString& sql, const QDateTime& now,
                                                 const CancelFlag& cancel) {
    // A null database is refused before the engine is asked anything.
    if (!database) return databaseNotOpen();
    engine::SnapshotOptions options;
    options.now = now;
    // Only the flag's address is kept, which is why the flag must outlive the returned rows.
    options.cancel = &cancel;
    auto recordset = engine::Recordset::open(*database, sql, options);
    if (!recordset) return recordset.error();
    // The rows take their own share of the database.
    return std::unique_ptr<ExportRows>(std::make_unique<SnapshotRows>(database, std::move(*recordset)));
}

}  // namespace tolvik::exporting
