#pragma once

// The engine's error numbers and messages for failures to open or read an Access file.

#include "common/result.h"

#include <QString>

namespace tolvik::db {

// The engine's error numbers for the failures this layer reports, each with the Japanese
// message the user is shown.
inline constexpr int errFileNotFound = 3024;
inline constexpr int errBadPassword = 3031;
inline constexpr int errInvalidPath = 3044;
inline constexpr int errCannotOpenFile = 3051;
inline constexpr int errNoSuchObject = 3078;
inline constexpr int errUnrecognisedFormat = 3343;

Error fileNotFound(const QString& path);
Error encryptedDatabase();
Error invalidPath(const QString& path);
Error cannotOpenFile(const QString& path);
Error noSuchTable(const QString& name);
Error unrecognisedFormat(const QString& path);
// The same number for a table whose pages or values cannot be read: the file needs a repair.
Error damagedTable(const QString& path, const QString& table);

}  // namespace tolvik::db
