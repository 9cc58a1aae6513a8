#pragma once

// Files replaced atomically, so that a failed write never leaves half a file.

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvik {

// Replaces the file with the bytes atomically: they go to a temporary file beside it, which
// is renamed over the old one only when every byte was written. A failure (full disk, no
// right to write) leaves the old file as it was and comes back as an Error.
Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Writes lines as a CP932 text file with CR LF line ends, replacing the file atomically:
// the text goes to a temporary file beside it, which is renamed over the old one only when
// every byte was written. A failure (full disk, no right to write) leaves the old file as it
// was and comes back as an Error. On success the answer is how many characters CP932 could
// not hold and were written as "?".
Result<int> writeTextFileAtomically(const QString& path, const QStringList& lines);

// The largest settings or condition file the program reads: far beyond any it writes, and
// small enough that a wrong file (a log, a disk image) is refused instead of filling memory.
inline constexpr qint64 kMaxReadFileBytes = 4 * 1024 * 1024;

// Reads a whole regular file of at most `maxBytes`. A pipe, a device or a folder is refused
// without waiting for it, and so is a larger file; the Error's message says why (for a file
// that cannot be opened, the system's reason).
Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes = kMaxReadFileBytes);

// Reads a CP932 text file into lines; CR LF, LF and a final line without an end all count.
Result<QStringList> readTextFileLines(const QString& path);

}  // namespace tolvik
