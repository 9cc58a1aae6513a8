// Where a file dialog starts, and the patterns it matches.

#include "common/file_dialog.h"

namespace tolvik {

FileDialogStart fileDialogStart(const QString& currentPath, const QString& programFolder) {
    const qsizetype slash = currentPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {programFolder, currentPath};
    // A path in the root folder keeps its "/": an empty folder would mean the current one.
    const QString folder = slash == 0 ? QStringLiteral("/") : currentPath.left(slash);
    return {folder, currentPath.mid(slash + 1)};
}

QString matchingPattern(const QString& pattern) {
    const bool extensionAlone = !pattern.isEmpty() && !pattern.contains(QLatin1Char('*')) &&
                                !pattern.contains(QLatin1Char('?')) && !pattern.contains(QLatin1Char('.'));
    return extensionAlone ? QStringLiteral("*.") + pattern : pattern;
}

}  // namespace tolvik
