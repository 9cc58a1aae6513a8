// Where a file dialog starts, and the patterns it matches.

#include "common/file_dialog.h"

#include <QDir>

namespace tolvik {

FileDialogStart fileDialogStart(const QString& currentPath, const QString& filesFolder) {
    const qsizetype slash = currentPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {filesFolder, currentPath};
    // A path in the root folder keeps its "/": an empty folder would mean the current one.
    if (slash == 0) return {QStringLiteral("/"), currentPath.mid(1)};
    const QString folder = currentPath.left(slash);
    const QString started = QDir::isRelativePath(folder) ? QDir::cleanPath(QDir(filesFolder).filePath(folder)) : folder;
    return {started, currentPath.mid(slash + 1)};
}

QString matchingPattern(const QString& pattern) {
    const bool extensionAlone = !pattern.isEmpty() && !pattern.contains(QLatin1Char('*')) &&
                                !pattern.contains(QLatin1Char('?')) && !pattern.contains(QLatin1Char('.'));
    return extensionAlone ? QStringLiteral("*.") + pattern : pattern;
}

}  // namespace tolvik
