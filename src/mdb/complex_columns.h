#pragma once

// Multi-valued, attachment and version-history columns: where their values are kept.

#include "common/result.h"
#include "mdb/table_reader.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvik::mdb {

// A complex column (type 0x12) holds in each row only a key; its values are rows of a hidden
// flat table of the engine's, found through MSysComplexColumns.
struct ComplexColumn {
    enum class Kind { MultiValued, Attachment, VersionHistory };
    Kind kind = Kind::MultiValued;
    QString flatTable;
    QString valueColumn;  // of the flat table: the value, or an attachment's file name
};

// The complex columns of a database by table and column, read once from MSysComplexColumns
// (an older file without it has none).
class ComplexCatalog {
public:
    // The name of the table of a catalog Id ("" for none), and the first column of a table.
    using TableNamer = std::function<QString(int32_t id)>;
    using FirstColumn = std::function<Result<QString>(const QString& table)>;

    // Reads the rows of MSysComplexColumns from `rows`; a multi-valued column's values are in
    // the column of its flat table named as the first column of its type table.
    static Result<ComplexCatalog> read(TableReader& rows, const TableNamer& tableName, const FirstColumn& firstColumn);

    // The column `name` of the table whose catalog Id is `tableId`; nothing when it is none.
    std::optional<ComplexColumn> column(int32_t tableId, const QString& name) const;

private:
    QHash<QPair<int32_t, QString>, ComplexColumn> columns_;
};

// The texts of a complex column from the rows of its flat table.
Result<std::shared_ptr<const ComplexTexts>> readComplexTexts(TableReader& flat, const ComplexColumn& column);

// What a database keeps of its complex columns once read, guarded by its own lock.
struct ComplexColumnsKept {
    std::mutex mutex;
    std::optional<ComplexCatalog> catalog;
    QHash<QString, std::shared_ptr<const ComplexTexts>> texts;  // by flat table
};

}  // namespace tolvik::mdb
