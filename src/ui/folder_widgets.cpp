// Fills the drive combo and the folder list from the browser's folder lists.

#include "ui/folder_widgets.h"

#include "condfile/folder_lists.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

namespace tolvik::ui {

namespace {

// Each depth level of a folder line indents its name by this many blanks; a folder at depth 3
// starts with 6 blanks.
constexpr int kIndentBlanks = 2;

}  // namespace

// The combo is refilled only when its entry count differs from the number of roots. Each entry's
// data is its root, and findData matches that against driveOf; a root not in the combo gives -1,
// which leaves no entry selected.
void showDrives(QComboBox& drives, const QList<QString>& roots, const QString& folder) {
    // Without the blocker, clear and setCurrentIndex would emit the combo's change signals to the
    // window's handlers.
    const QSignalBlocker quiet(drives);
    if (drives.count() != roots.size()) {
        drives.clear();
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
        for (const QString& root : roots) drives.addItem(icon, root, root);
    }
    drives.setCurrentIndex(drives.findData(condfile::driveOf(folder, roots)));
}

void showFolders(QListWidget& folders, const QString& folder) {
    const QSignalBlocker quiet(folders);
    folders.clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The line whose path equals the cleaned folder becomes current; if none matches, no line is
    // current and nothing is scrolled.
    const QString current = condfile::cleanFolder(folder);
    for (const condfile::FolderEntry& entry : condfile::folderEntries(folder)) {
        auto* line = new QListWidgetItem(entry.open ? open : closed,
                                         QString(entry.depth * kIndentBlanks, QLatin1Char(' ')) + entry.name, &folders);
        // pathAt reads the path back from this role, so the list can show indented names.
        line->setData(Qt::UserRole, entry.path);
        if (entry.path == current) folders.setCurrentItem(line);
    }
    if (QListWidgetItem* selected = folders.currentItem()) folders.scrollToItem(selected);
}

QString pathAt(const QListWidget& folders, int row) {
    const QListWidgetItem* line = folders.item(row);
    // A row outside the list has no item and gives an empty path.
    return line ? line->data(Qt::UserRole).toString() : QString();
}

// An index outside the combo gives an invalid variant, so the path is empty.
QString pathAt(const QComboBox& drives, int index) { return drives.itemData(index).toString(); }

}  // namespace tolvik::ui
