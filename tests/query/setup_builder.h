/*
 * Short builders for QuerySetup, ConditionRow and SortRow values, so tables of test cases can
 * state a window setup in one line each.
 */
#pragma once

#include "query/query_setup.h"

#include <QStringList>

#include <initializer_list>

namespace tolvik::query::fixtures {

// A short way to write a window set-up in a table of cases.
inline QuerySetup makeSetup(const char16_t* table, std::initializer_list<const char16_t*> items) {
    QuerySetup setup;
    setup.tableName = QString::fromUtf16(table);
    // Output lines get no field type, as when a setup is restored without a field list.
    for (const char16_t* item : items) setup.outputs.append(OutputLine{QString::fromUtf16(item), std::nullopt});
    return setup;
}

inline ConditionRow condition(const char16_t* field, Pattern pattern, const char16_t* key1,
                              const char16_t* key2 = u"", Connector connector = Connector::And,
                              std::optional<mdb::TypeCode> fieldType = std::nullopt) {
    ConditionRow row;
    row.set = true;
    row.field = QString::fromUtf16(field);
    row.fieldType = fieldType;
    row.pattern = pattern;
    row.key1 = QString::fromUtf16(key1);
    row.key2 = QString::fromUtf16(key2);
    // key2Enabled is derived from the pattern, true only for Range, as the window sets it.
    row.key2Enabled = pattern == Pattern::Range;
    row.connector = connector;
    return row;
}

inline SortRow sort(const char16_t* field, SortOrder order = SortOrder::Ascending) {
    // The row is marked set; a sort row built here always counts as filled.
    return SortRow{true, QString::fromUtf16(field), order};
}

}  // namespace tolvik::query::fixtures
