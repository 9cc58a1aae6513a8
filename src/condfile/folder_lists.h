// The browser's drive and folder lists: the mount points a user has, and the folders around
// the current one.
#pragma once

#include <QList>
#include <QString>

namespace tolvik::condfile {

// The "drives": the home folder first, then the root and every other mounted file system
// that holds the user's files (not the kernel's and the system's own), each once, all readable.
QList<QString> driveRoots(const QString& homeFolder);

// The drive a folder lies on: the longest of the roots that holds it; the first root when
// none does.
QString driveOf(const QString& folder, const QList<QString>& roots);

// One line of the folder list.
struct FolderEntry {
    QString path;  // absolute, without a final "/" except for the root
    QString name;  // the last part of the path; "/" for the root
    int depth = 0; // 0 for the root
    bool open = false;  // the current folder or one of its parents
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// The folder list for a folder: the root and each parent down to the folder itself, then the
// folder's own sub-folders by name (hidden ones left out).
QList<FolderEntry> folderEntries(const QString& folder);

// Whether the folder exists and its contents can be listed.
bool canList(const QString& folder);

// The path as the lists give it: absolute, clean, without a final "/" except for the root.
QString cleanFolder(const QString& folder);

}  // namespace tolvik::condfile
