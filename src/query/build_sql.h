#pragma once

// The one SELECT statement built from a set-up.

#include "query/query_setup.h"

#include "common/clock.h"

#include <QString>

namespace tolvik::query {

// The one SELECT statement of a set-up, on one line:
//   SELECT items  FROM table [WHERE ...] [GROUP BY ...] [ORDER BY ...]
// Names are written as they are, in brackets when the engine cannot read them bare. Keys are
// pasted in unchanged: they are SQL literals and expressions the user types ('text', #date#,
// numbers, NULL, sub-expressions): that is the feature, and the statement only ever runs
// read-only against the database the user chose. Quoting and
// delimiters are the user's, enforced by checkConditions(). Date parameters in the keys are
// expanded with the clock's today.
QString buildSql(const QuerySetup& setup, const Clock& clock);

// The value picker's statement: the distinct values of one field of a table or stored query,
//   SELECT field FROM table GROUP BY field
// with the names written as in buildSql.
QString buildValueListSql(const QString& field, const QString& table);

}  // namespace tolvik::query
