#pragma once

// Database descriptions (JSON) read into a Database ready to write.

#include "mkmdb.h"

#include <string>

namespace mkmdb {

// Reads a database description (JSON) into a Database ready to write. The format:
//
// {
//   "tables": [
//     { "name": "受注",
//       "columns": [ {"name": "番号", "type": 4}, {"name": "名前", "type": 10, "size": 50,
//                     "compressed": false} ],
//       "rows": [ [1, "山田"], [2, null] ] },
//     { "name": "大量", "columns": [...],
//       "generate": { "rows": 1000000, "seed": 1,
//                     "columns": { "番号": {"sequence": 1}, "金額": {"min": 0, "max": 1000,
//                                  "nulls": 0.1} } } }
//   ],
//   "queries": [
//     { "name": "Q1", "rows": [ {"attribute": 0, "flag": 0}, {"attribute": 5, "name1": "受注"},
//                               ... ] },
//     { "name": "Q2", "select": { "from": [...], "columns": [...], ... } }
//   ],
//   "links": [
//     { "name": "得意先", "database": "Z:\\data\\be.mdb", "foreign_name": "得意先",
//       "connect": ";PWD=secret" },
//     { "name": "在庫", "foreign_name": "dbo.在庫", "connect": "ODBC;DSN=倉庫", "odbc": true }
//   ],
//   "password": "secret",
//   "sortOrder": 1041
// }
//
// "links" (optional) are linked tables: only their catalog rows are written.
// "password" (optional) protects the database with a database password.
// "sortOrder" (optional) is the order its text compares in: 1033 General (the default), 1041
// Japanese.
// Values by type: Yes/No true/false; numbers as JSON numbers; Currency a number or a decimal
// string ("1234.5678"); Date/Time "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"; Text and Memo
// strings; Binary and OLE object {"hex": "0a1b"}; null everywhere but Yes/No.
tolvik::Result<Database> loadDescription(const std::string& path);
tolvik::Result<Database> parseDescription(const std::string& json);

}  // namespace mkmdb
