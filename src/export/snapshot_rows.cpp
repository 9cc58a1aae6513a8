#include "snapshot_rows.h"

#include "engine/recordset.h"

#include <QDateTime>

namespace tolvik::exporting {

namespace {

// The engine's recordset as the export reads it. Errors of the moves are ignored, as the run
// ignores them: a move that fails leaves the recordset where it stands.
class SnapshotRows final : public ExportRows {
public:
    explicit SnapshotRows(std::unique_ptr<db::Recordset> recordset)
        : recordset_(std::move(recordset)) {}

    void moveLast() override { static_cast<void>(recordset_->moveLast()); }
    int64_t recordCount() const override { return recordset_->recordCount(); }
    void moveFirst() override { static_cast<void>(recordset_->moveFirst()); }
    bool eof() const override { return recordset_->eof(); }
    void moveNext() override { static_cast<void>(recordset_->moveNext()); }
    int fieldCount() const override { return static_cast<int>(recordset_->fields().size()); }
    QString fieldName(int position) const override { return recordset_->fields()[position].name; }
    const db::Value& value(int position) override { return recordset_->value(position); }
    void close() override { recordset_->close(); }

private:
    std::unique_ptr<db::Recordset> recordset_;
};

}  // namespace

Result<std::unique_ptr<ExportRows>> openSnapshot(const AppState& state, const QString& sql,
                                                 const Clock& clock) {
    if (!state.Database) return Error{3420, QStringLiteral("データベースが開かれていません。")};
    db::SnapshotOptions options;
    options.now = QDateTime(clock.today(), QTime::currentTime());
    options.cancel = &state.CancelReq;
    auto recordset = db::Recordset::open(*state.Database, sql, options);
    if (!recordset) return recordset.error();
    return std::unique_ptr<ExportRows>(std::make_unique<SnapshotRows>(std::move(*recordset)));
}

}  // namespace tolvik::exporting
