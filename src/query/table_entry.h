#pragma once

// One entry of the table list: a table, or a stored query marked " *".

#include <QString>
#include <QStringView>

namespace tolvik::query {

// An entry of the table list: a table's name, or a stored query's name followed by " *".
// Condition files store the entry's text, so a table and a query of the same name stay apart.
struct TableEntry {
    QString name;  // as written after FROM
    bool isQuery = false;
};

inline const QString kQueryMark = QStringLiteral(" *");

inline TableEntry parseTableEntry(const QString& text) {
    if (text.endsWith(kQueryMark)) return TableEntry{text.chopped(kQueryMark.size()), true};
    return TableEntry{text, false};
}

inline QString tableEntryText(const TableEntry& entry) {
    return entry.isQuery ? entry.name + kQueryMark : entry.name;
}

}  // namespace tolvik::query
