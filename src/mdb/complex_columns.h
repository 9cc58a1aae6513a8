#pragma once

// Multi-valued, attachment and version-history columns: where their values are kept.

#include "common/result.h"
#include "mdb/field_def.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tolvik::mdb {

class AccessFile;
class Database;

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
    static Result<ComplexCatalog> read(const Database& database, const AccessFile& file);

    // The column `name` of the table whose catalog Id is `tableId`; nothing when it is none.
    std::optional<ComplexColumn> column(int32_t tableId, const QString& name) const;

private:
    QHash<QPair<int32_t, QString>, ComplexColumn> columns_;
};

// The text of each key of a complex column: its values, or its attachments' file names, in the
// order they are stored, joined by ", ".
using ComplexTexts = QHash<int32_t, QString>;
Result<std::shared_ptr<const ComplexTexts>> readComplexTexts(const Database& database, const ComplexColumn& column);

// How a table's stored columns are shown: field i is stored column stored[i]; a complex
// column's key reads as its text in texts[i] (null for the other columns).
struct ShownColumns {
    QList<FieldDef> fields;
    std::vector<int> stored;
    std::vector<std::shared_ptr<const ComplexTexts>> texts;
};

// What a database keeps of its complex columns once read, guarded by its own lock.
struct ComplexColumnsKept {
    std::mutex mutex;
    std::optional<ComplexCatalog> catalog;
    QHash<QString, std::shared_ptr<const ComplexTexts>> texts;  // by flat table
};

}  // namespace tolvik::mdb
