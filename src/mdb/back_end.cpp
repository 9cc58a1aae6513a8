// The places a linked table's back-end is looked for, in order.

#include "back_end.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tolvik::mdb {

namespace {

// The last part of a path written with either separator.
QString fileNameOf(const QString& path) {
    // lastIndexOf answers -1 when the separator is absent, so a bare name keeps all its text;
    // "Z:\dir\be.accdb" has its last separator at 6 and gives "be.accdb".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}

QString fileIn(const QString& folder, const QString& name) {
    // An empty folder would make QDir stand for the current directory, so it is refused.
    if (folder.isEmpty() || name.isEmpty()) return {};
    const QDir dir(folder);
    if (const QFileInfo exact(dir.filePath(name)); exact.isFile()) return exact.filePath();
    // The folder is listed only when the exact name is absent.
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

}  // namespace

QString findBackEnd(const QString& stored, const QString& frontEnd, const QStringList& folders) {
    if (stored.isEmpty()) return {};
    // The stored path is tried as written, then with backslashes turned to slashes, so a relative
    // "data\be.mdb" can resolve here.
    for (const QString& given : {stored, QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'))})
        if (QFileInfo(given).isFile()) return given;
    const QString name = fileNameOf(stored);
    if (QString found = fileIn(QFileInfo(frontEnd).absolutePath(), name); !found.isEmpty()) return found;
    for (const QString& folder : folders)
        if (QString found = fileIn(folder, name); !found.isEmpty()) return found;
    return {};
}

}  // namespace tolvik::mdb
