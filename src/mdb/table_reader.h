#pragma once

// Streams the rows of one table as values, decoding only the columns asked for.

#include "common/result.h"
#include "mdb/field_def.h"
#include "mdb/value.h"

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace tolvik::mdb {

class AccessFile;
class TableCursor;

// The text of each key of a multi-valued or attachment column: its values, or its attachments'
// file names, in the order they are stored, joined by ", ".
using ComplexTexts = QHash<int32_t, QString>;

// How a table's stored columns are shown: field i is stored column stored[i]; a complex
// column's key reads as its text in texts[i] (null for the other columns).
struct ShownColumns {
    QList<FieldDef> fields;
    std::vector<int> stored;
    std::vector<std::shared_ptr<const ComplexTexts>> texts;
};

// Streams the rows of one table, one at a time, in the order they are stored. Nothing is read
// ahead beyond the current page, and a value is only decoded when it is asked for, so a
// caller that needs two columns of twenty pays for two.
class TableReader {
public:
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    const QString& tableName() const;
    const QList<FieldDef>& fields() const;
    int columnCount() const;

    // Moves to the next row: true when there is one, false after the last. An error means the
    // table is damaged (also when a value of the row before could not be read whole or was longer
    // than its field allows, and at the end when the rows read are not as many as the table's
    // definition counts).
    Result<bool> next();

    // The current row's value of a column (0-based), valid until the next call of next().
    const Value& value(int column);
    bool isNull(int column) const;

private:
    friend class Database;
    TableReader(std::shared_ptr<AccessFile> file, QString table, std::unique_ptr<TableCursor> cursor, ShownColumns shown);

    Value decode(int column);

    std::shared_ptr<AccessFile> file_;
    QString table_;
    std::unique_ptr<TableCursor> cursor_;
    QList<FieldDef> fields_;
    std::vector<int> stored_;
    std::vector<std::shared_ptr<const ComplexTexts>> texts_;
    std::vector<int> scales_;  // of the Decimal columns
    std::vector<Value> values_;
    std::vector<bool> decoded_;
    bool damaged_ = false;
    uint64_t rowsRead_ = 0;
};

}  // namespace tolvik::mdb
