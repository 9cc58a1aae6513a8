// The drive and folder lists that the condition file browser and the folder dialog share.
#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QListWidget;

namespace tolvik::ui {

// Fills the drive list with the roots and selects the one the folder lies on, without
// running the list's handlers.
void showDrives(QComboBox& drives, const QList<QString>& roots, const QString& folder);

// Fills the folder list for the folder: its parents, itself (selected), its sub-folders;
// each line keeps its path for pathAt(). Runs none of the list's handlers.
void showFolders(QListWidget& folders, const QString& folder);

// The path of a line of the folder list or the drive list.
QString pathAt(const QListWidget& folders, int row);
QString pathAt(const QComboBox& drives, int index);

}  // namespace tolvik::ui
