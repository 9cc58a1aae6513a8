#pragma once

// Finding a linked table's back-end file from the path its link keeps.

#include <QString>
#include <QStringList>

namespace tolvik::mdb {

// The back-end file a link names by `stored` (a Windows path: Z:\dir\be.accdb,
// \\server\share\be.mdb), looked for as given, then by its file name in the folder of
// `frontEnd`, then in each of `folders` in turn. A file name is matched in any case where
// the exact one is absent, as Windows matches it. Empty when none holds it.
QString findBackEnd(const QString& stored, const QString& frontEnd, const QStringList& folders);

}  // namespace tolvik::mdb
