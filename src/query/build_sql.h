#pragma once

// The one SELECT statement built from a set-up.

#include "query/query_setup.h"

#include "common/clock.h"

#include <QString>

namespace tolvik::query {

// The one SELECT statement of a set-up, on one line:
//   SELECT items  FROM table [WHERE ...] [GROUP BY ...] [ORDER BY ...]
// Names and keys are pasted in unchanged. Keys are SQL literals and expressions the user
// types ('text', #date#, numbers, NULL, sub-expressions): that is the feature, and the
// statement only ever runs read-only against the database the user chose. Quoting and
// delimiters are the user's, enforced by checkConditions(). Date parameters in the keys are
// expanded with the clock's today.
QString buildSql(const QuerySetup& setup, const Clock& clock);

}  // namespace tolvik::query
